#!/bin/sh
# Runs the default-unit tests built against BSD's <sys/sysctl.h>, once the
# program shows it took the BSD side: there sysctlbyname is an ordinary
# undefined symbol (U), where the glibc side leaves a weak one (w).
# Usage: default_unit_test.sh NM PROGRAM [ARGUMENTS...]
set -eu

nm=$1
shift
binding=$("$nm" -D "$1" |
    awk '$NF == "sysctlbyname" { print $(NF - 1) }')
if [ "$binding" != U ]; then
	echo "FAIL: $1 binds sysctlbyname as '$binding', not as U:" \
	    "the build did not take the BSD side" >&2
	exit 1
fi
exec "$@"
