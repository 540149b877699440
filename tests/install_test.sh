#!/bin/sh
# Installs the build into empty prefixes and checks that exactly the files
# the port's plist names land, under the prefix and under DESTDIR alike,
# that the port's licence file exists and that the port packages the
# version being built. With --as, the build is made first, configured as
# for another system (DragonFly's layout differs from Linux's), with this
# machine's compiler.
# Usage: install_test.sh BUILD_DIR PORT_DIR
#        install_test.sh --as SYSTEM SOURCE_DIR PORT_DIR
set -eu

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if [ "$1" = --as ]; then
	build=$tmp/build
	port=$4
	cmake -S "$3" -B "$build" -DCMAKE_SYSTEM_NAME="$2" > /dev/null
	cmake --build "$build" --target tonvale -j 4 > /dev/null
else
	build=$1
	port=$2
fi

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# The plist as cmake installs it: the ports framework compresses manual
# pages itself, so the plist names them with .gz and cmake without.
plist_files() {
	while read -r entry; do
		case $entry in
		share/man/*.gz)
			echo "${entry%.gz}" ;;
		share/man/*)
			fail "pkg-plist: $entry: manual pages are installed" \
			    "compressed, as $entry.gz" ;;
		share/licenses/*)
			fail "pkg-plist: $entry: the framework lists the" \
			    "licence it installs from LICENSE_FILE itself" ;;
		%%DATADIR%%/*)
			echo "share/tonvale/${entry#%%DATADIR%%/}" ;;
		*%%* | @*)
			fail "pkg-plist: $entry: not a plain file name" ;;
		*)
			echo "$entry" ;;
		esac
	done < "$port/pkg-plist"
}

plist_files > "$tmp/plist"
expected=$(LC_ALL=C sort "$tmp/plist")
[ -n "$expected" ] || fail "pkg-plist names nothing"

check() {
	# check DIR: DIR holds exactly the expected files.
	got=$(cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
	if [ "$got" != "$expected" ]; then
		echo "install into $1 gave:" >&2
		echo "$got" >&2
		echo "where pkg-plist names:" >&2
		echo "$expected" >&2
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

# The licence file the port names is in the distfile, at the top of the
# tree.
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
license=$(sed -n 's/^LICENSE_FILE=[	 ]*${WRKSRC}\///p' "$port/Makefile")
[ -n "$license" ] || fail "the port names no LICENSE_FILE under \${WRKSRC}"
[ -f "$source/$license" ] ||
	fail "the port's LICENSE_FILE $license is not in the source tree"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
ported=$(sed -n 's/^DISTVERSION=[	 ]*//p' "$port/Makefile")
[ "$ported" = "$version" ] ||
	fail "the port packages version '$ported', the build is $version"
echo "install: ok"
