#!/bin/sh
# Tells whether a part of make test that needs more of the compiler than
# building can run here. Linux (with deps.sh test) runs them all; elsewhere
# each part is first tried on a small program, and one that cannot run is
# named, with the reason, and the status is 1.
# Usage: can_run.sh sanitizers|fuzzer
set -eu

case ${1:-} in
sanitizers | fuzzer)
	;;
*)
	echo "usage: can_run.sh sanitizers|fuzzer" >&2
	exit 2
	;;
esac
[ "$(uname -s)" = Linux ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

skip() {
	echo "make test: skipped $1: $2"
	exit 1
}

cxx=${CXX:-c++}
case $1 in
sanitizers)
	echo 'int main() { return 0; }' > "$tmp/main.cpp"
	"$cxx" -fsanitize=address,undefined -o "$tmp/main" "$tmp/main.cpp" \
	    > /dev/null 2>&1 ||
		skip "the sanitizer build" \
		    "$cxx does not build with -fsanitize=address,undefined"
	# The suite preloads the sanitizer's runtime before the simulated
	# kernel, and finds it the way GCC names it.
	[ -f "$("$cxx" -print-file-name=libasan.so)" ] ||
		skip "the sanitizer build" \
		    "$cxx has no shared libasan.so to preload"
	;;
fuzzer)
	cat > "$tmp/fuzz.cpp" <<-'END'
	#include <stddef.h>
	#include <stdint.h>
	extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t)
	{ return 0; }
	END
	clang++ -fsanitize=fuzzer -o "$tmp/fuzz" "$tmp/fuzz.cpp" \
	    > /dev/null 2>&1 ||
		skip "the fuzzer" "no clang++ with libFuzzer"
	;;
esac
