#!/bin/sh
# Runs "make stage" with bmake, the make of the BSDs, in a fresh copy of
# the tree, so that the Makefile keeps to what POSIX make offers.
# Usage: bmake_test.sh SOURCE_DIR BMAKE
set -eu

src=$1
bmake=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
copy=$tmp/tonvale

# The files a fresh clone holds, as they stand in the work tree; a tree
# without git holds nothing but the sources and perhaps builds.
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
	git -C "$src" ls-files > "$tmp/files"
else
	(cd "$src" && find . -path './build*' -prune -o -type f -print) \
	    > "$tmp/files"
fi
while read -r file; do
	[ -e "$src/$file" ] || continue
	mkdir -p "$copy/$(dirname "$file")"
	cp -p "$src/$file" "$copy/$file"
done < "$tmp/files"

# As a user would type it: no flags of a make that runs this test.
unset MAKEFLAGS MFLAGS MAKELEVEL
if ! (cd "$copy" && "$bmake" stage) > "$tmp/log" 2>&1; then
	cat "$tmp/log" >&2
	echo "FAIL: $bmake stage failed in a fresh copy" >&2
	exit 1
fi
if [ ! -x "$copy/build/stage/bin/tonvale" ]; then
	cat "$tmp/log" >&2
	echo "FAIL: $bmake stage staged no build/stage/bin/tonvale" >&2
	exit 1
fi
echo "bmake stage: ok"
