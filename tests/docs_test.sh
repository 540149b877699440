#!/bin/bash
# Checks the manual page and the two desktop entries.
# Usage: docs_test.sh ROOT [PREFIX]
# With PREFIX the entries checked are the installed ones, whose icon the
# build has filled in; without it, the sources, with a real picture put in
# place of @ICON@ as the build would.
set -eu

root=$(cd "$1" && pwd)
prefix=${2:-}

fail()
{
	echo "FAIL: $*" >&2
	exit 1
}

for tool in mandoc desktop-file-validate; do
	command -v "$tool" >/dev/null || fail "$tool is not installed"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Both tools report some faults, warnings and even errors, with status 0:
# any output at all is a failure.
quiet()
{
	local out

	out=$("$@" 2>&1) || fail "$* failed: $out"
	[ -z "$out" ] || fail "$*: $out"
}

icon_of()
{
	sed -n 's/^Icon=//p' "$1"
}

check_source_entry()
{
	local entry=$root/data/$1

	[ "$(icon_of "$entry")" = @ICON@ ] ||
		fail "$entry: Icon is not @ICON@, the build would leave it"
	sed "s|@ICON@|$root/data/icons/tray/3.png|" "$entry" >"$tmp/$1"
	quiet desktop-file-validate "$tmp/$1"
}

check_installed_entry()
{
	local entry=$1 icon

	[ -f "$entry" ] || fail "$entry is not installed"
	! grep -q @ICON@ "$entry" || fail "$entry: @ICON@ left"
	icon=$(icon_of "$entry")
	[ "$icon" = "$prefix/share/tonvale/icons/tray/3.png" ] ||
		fail "$entry: Icon is '$icon', not the installed 3.png"
	[ -f "$icon" ] || fail "$entry: $icon is not installed"
	quiet desktop-file-validate "$entry"
}

quiet mandoc -T lint -W warning "$root/man/tonvale.1"

if [ -z "$prefix" ]; then
	check_source_entry tonvale.desktop
	check_source_entry tonvale-autostart.desktop
else
	prefix=$(cd "$prefix" && pwd)
	check_installed_entry "$prefix/share/applications/tonvale.desktop"
	check_installed_entry \
	    "$prefix/etc/xdg/autostart/tonvale.desktop"
fi
