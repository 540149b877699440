#!/bin/sh
# Runs tools/deps.sh as on FreeBSD, with a pkg(8) that knows packages by
# their origin only, and checks that it asks for and installs origins,
# only those missing, the port's dependencies among them, and that the
# benchmark and the screenshots refuse to start there.
# Usage: deps_test.sh SOURCE_DIR
set -eu

src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# Nothing but the stand-ins and grep is on the PATH, so that cmake and
# pkg-config are missing too.
mkdir "$tmp/bin"
ln -s "$(command -v grep)" "$tmp/bin/grep"
printf '#!/bin/sh\necho FreeBSD\n' > "$tmp/bin/uname"
printf '#!/bin/sh\necho 0\n' > "$tmp/bin/id"
cat > "$tmp/bin/pkg" << 'END'
#!/bin/sh
case $* in
"info -e -O "*/*)
	grep -qx "$4" "$PKG_INSTALLED" ;;
"install -y "*)
	shift 2
	echo "$@" > "$PKG_LOG" ;;
*)
	echo "pkg: not understood: $*" >&2
	exit 64 ;;
esac
END
chmod +x "$tmp/bin/uname" "$tmp/bin/id" "$tmp/bin/pkg"

# deps SET INSTALLED...: the origins deps.sh SET installs when the
# INSTALLED ones are there.
deps() {
	set=$1
	shift
	printf '%s\n' "$@" > "$tmp/installed"
	: > "$tmp/log"
	PATH=$tmp/bin PKG_INSTALLED=$tmp/installed PKG_LOG=$tmp/log \
	    /bin/sh "$src/tools/deps.sh" "$set" ||
		fail "deps.sh $set failed"
	tr ' ' '\n' < "$tmp/log" | grep -v '^$' | LC_ALL=C sort
}

build=$(deps build)
for origin in $build; do
	case $origin in
	[a-z0-9]*/[A-Za-z0-9]*) ;;
	*) fail "deps.sh build installs $origin, which is no origin" ;;
	esac
done
# What the port depends on: the origins after the colons.
origin_re=':[a-z0-9-][a-z0-9-]*/[A-Za-z0-9_.+-][A-Za-z0-9_.+-]*'
for origin in $(grep -o "$origin_re" \
    "$src/packaging/audio/tonvale/Makefile" | sed 's/^://'); do
	echo "$build" | grep -qx "$origin" ||
		fail "the port needs $origin, which deps.sh build leaves out"
done

tests=$(deps test)
for origin in $build; do
	echo "$tests" | grep -qx "$origin" ||
		fail "deps.sh test leaves out $origin of the build set"
done
[ "$tests" != "$build" ] || fail "deps.sh test adds nothing to building"

# Each origin already there is left out, and nothing else is.
first=$(echo "$tests" | sed -n 1p)
again=$(deps test $first)
[ "$again" = "$(echo "$tests" | sed 1d)" ] ||
	fail "with $first installed, deps.sh test installs: $again"
printf '#!/bin/sh\n' > "$tmp/bin/cmake"
printf '#!/bin/sh\n' > "$tmp/bin/pkg-config"
chmod +x "$tmp/bin/cmake" "$tmp/bin/pkg-config"
left=$(deps test $tests)
[ -z "$left" ] || fail "with all installed, deps.sh installs: $left"

for set in bench screenshots; do
	if PATH=$tmp/bin PKG_INSTALLED=$tmp/installed PKG_LOG=$tmp/log \
	    /bin/sh "$src/tools/deps.sh" "$set" > /dev/null 2> "$tmp/err"; then
		fail "deps.sh $set succeeds on FreeBSD"
	fi
	grep -q "$set runs on Linux only" "$tmp/err" ||
		fail "deps.sh $set on FreeBSD says: $(cat "$tmp/err")"
done
echo "deps: ok"
