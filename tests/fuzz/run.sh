#!/bin/sh
# Builds the settings fuzzer into build-fuzz and runs it on one core.
#   sh tests/fuzz/run.sh SECONDS	(0: until interrupted)
# Exits non-zero when the fuzzer finds a crash, a leak or a timeout, and
# names the reproducer it wrote.
set -eu

usage() {
	echo "usage: run.sh SECONDS (0: until interrupted)" >&2
	exit 2
}

[ $# -eq 1 ] || usage
case $1 in
''|*[!0-9]*)
	usage
	;;
esac
seconds=$1

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-fuzz

if ! command -v clang++ >/dev/null 2>&1; then
	echo "run.sh: clang++ missing (Debian: clang libclang-rt-14-dev)" >&2
	exit 1
fi
sh "$root/tools/deps.sh" build

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$build" --target settings_fuzzer -j 4

# The fuzzer grows its working copy; the seeds in the tree stay as they are.
mkdir -p "$build/corpus" "$build/artifacts" "$build/tmp"
cp "$here"/corpus/* "$build/corpus/"
stamp=$build/tmp/started
: > "$stamp"

# ^C ends the fuzzer; this script goes on to tell what it found.
trap : INT
status=0
# -close_fd_mask=2 silences the loader's warnings on over-long texts while
# libFuzzer and the sanitizers keep reporting on a copy of stderr.
TMPDIR=$build/tmp "$build/settings_fuzzer" -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$build/corpus" || status=$?
# An interrupt or a crash ends the fuzzer before it removes its scratch file.
rm -rf "$build"/tmp/settings_fuzzer.*

found=$(find "$build/artifacts" -type f -newer "$stamp")
if [ -n "$found" ]; then
	echo "run.sh: the fuzzer found a fault; reproduce it with" >&2
	echo "$found" | while read -r f; do
		echo "	$build/settings_fuzzer $f" >&2
	done
	exit 1
fi
# 72 is libFuzzer's exit on an interrupt, which is no finding.
if [ "$status" -ne 0 ] && [ "$status" -ne 72 ]; then
	echo "run.sh: the fuzzer failed with status $status" >&2
	exit "$status"
fi
