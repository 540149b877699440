#!/bin/sh
# Installs the build into empty prefixes and checks that exactly the
# program, its pictures, the manual page and the two desktop entries land,
# under the prefix and under DESTDIR alike.
# Usage: install_test.sh BUILD_DIR
set -eu

build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expected="bin/tonvale
etc/xdg/autostart/tonvale.desktop
share/applications/tonvale.desktop
share/man/man1/tonvale.1
share/tonvale/icons/tray/1.png
share/tonvale/icons/tray/2.png
share/tonvale/icons/tray/273.png
share/tonvale/icons/tray/3.png
share/tonvale/icons/tray/430.png
share/tonvale/icons/tray/431.png"

check() {
	# check DIR: DIR holds exactly the expected files.
	got=$(cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
	if [ "$got" != "$expected" ]; then
		echo "install into $1 gave:" >&2
		echo "$got" >&2
		exit 1
	fi
}

cmake --install "$build" --prefix "$tmp/prefix" > /dev/null
check "$tmp/prefix"
test -x "$tmp/prefix/bin/tonvale"

# DESTDIR puts the same files under the prefix the build was made for.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
DESTDIR="$tmp/dest" cmake --install "$build" > /dev/null
check "$tmp/dest$prefix"
echo "install: ok"
