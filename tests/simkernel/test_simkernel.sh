#!/bin/bash
# Proves the simulated sound kernel against an OSS client written
# elsewhere (Debian's aumix), so the simulator cannot merely agree with
# our own idea of OSS.  Usage: test_simkernel.sh BUILD_DIR, where
# BUILD_DIR holds libsimkernel.so, simctl and simprobe.
set -eu

build=$(cd "$1" && pwd)
lib=$build/libsimkernel.so
simctl=$build/simctl
probe=$build/simprobe

if ! command -v aumix >/dev/null; then
	echo "test_simkernel.sh: missing aumix (sh tools/deps.sh test" \
		"installs it)" >&2
	exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
state=$tmp/state
log=$tmp/log
node=$tmp/mixer0
export LC_ALL=C SIMKERNEL_STATE=$state

under()
{
	LD_PRELOAD=$lib "$@"
}

fail()
{
	echo "FAIL: $*" >&2
	echo "--- log" >&2
	cat "$log" >&2 || true
	exit 1
}

# Says what passed, so that a run that hangs shows where.
check()
{
	[ "$2" = "$3" ] ||
		fail "$1: expected '$3', got '$2'"
	echo "ok: $1"
}

logged()
{
	grep -qxF -- "$1" "$log" || fail "no log line '$1'"
}

# A fresh state: one node, plus the lines given on standard input.
# Written aside and renamed, as a program changing it in place would
# have to take the lock.
reset()
{
	{
		echo "log $log"
		echo "node $node"
		echo "channel vol 75 75"
		echo "channel pcm 40 60"
		echo "channel line 50 50"
		echo "channel mic 10 10"
		echo "recmask 0xc0"
		echo "recsrc 0x80"
		cat
	} >"$state.new"
	mv "$state.new" "$state"
	: >"$log"
}

# aumix lists exactly the simulated channels, right and left apart.
reset </dev/null
check "aumix -q" "$(under aumix -d "$node" -q)" "vol 75, 75
pcm 40, 60
line 50, 50, P
mic 10, 10, R"
grep -qx "open $node = [0-9]*" "$log" || fail "open not logged"
logged "ioctl $node DEVMASK = 0x000000d1"
logged "ioctl $node RECMASK = 0x000000c0"
logged "ioctl $node READ(pcm) = 0x00003c28"

# Levels changed by another process between calls are seen.
"$simctl" set "$node" pcm 12 34
check "after simctl set" "$(under aumix -d "$node" -q | grep pcm)" \
	"pcm 12, 34"

# aumix's writes land in the state.
while read -r option channel level word; do
	reset </dev/null
	under aumix -d "$node" "$option"
	check "aumix $option" "$("$simctl" get "$node" "$channel")" \
		"$level $level"
	logged "ioctl $node WRITE($channel) $word = 0"
done <<EOF
-v40 vol 40 0x00002828
-w30 pcm 30 0x00001e1e
-l0 line 0 0x00000000
EOF

# A write of two different sides (aumix loading saved settings) lands with
# each side as it was written.
reset </dev/null
printf 'vol:80:60:P\n' >"$tmp/aumixrc"
under aumix -d "$node" -f "$tmp/aumixrc" -L >/dev/null
check "aumix -L" "$("$simctl" get "$node" vol)" "80 60"
logged "ioctl $node WRITE(vol) 0x00003c50 = 0"

# Failures on demand reach the client as errors and the log.
while IFS='|' read -r option failure line; do
	reset <<<"$failure"
	! under aumix -d "$node" "$option" >/dev/null 2>&1 ||
		fail "aumix $option succeeded despite '$failure'"
	logged "$line"
done <<EOF
-q|fail open EACCES|open $node = -1 EACCES
-q|fail READ pcm EIO|ioctl $node READ(pcm) = -1 EIO
-q|fail DEVMASK ENXIO|ioctl $node DEVMASK = -1 ENXIO
-v40|fail WRITE vol EPERM|ioctl $node WRITE(vol) 0x00002828 = -1 EPERM
EOF

# Rewriting the state after a write keeps the lines it did not change.
reset <<EOF
fail READ mic EIO
watch $tmp/watched/
unit 7
unit-refuse 9 EBUSY
EOF
under aumix -d "$node" -v40
! under aumix -d "$node" -q >/dev/null 2>&1 || fail "fail READ was lost"
logged "ioctl $node READ(mic) = -1 EIO"
check "unit kept" "$("$simctl" unit)" 7
grep -qxF "watch $tmp/watched/" "$state" || fail "watch line lost"
check "refusal kept" "$(under "$probe" unit 9)" "-1 Device or resource busy"

# Anything named like a mixer that is not a node is absent, so that a
# host's own mixer never answers in a test.
for path in /dev/mixer "$tmp/mixer9"; do
	reset </dev/null
	! under aumix -d "$path" -q 2>/dev/null || fail "$path opened"
	logged "open $path = -1 ENOENT"
done

# Other files pass through; watched ones are logged, by open and fopen.
mkdir "$tmp/watched"
echo plain >"$tmp/plain"
echo plain >"$tmp/watched/pattern"
reset <<<"watch $tmp/watched/"
check "plain file" "$(under cat "$tmp/plain")" plain
check "watched file" "$(under grep -f "$tmp/watched/pattern" "$tmp/plain")" \
	plain
check "log of watches" "$(cat "$log")" "watch $tmp/watched/pattern"

# Descriptors are real and closing one is logged; a write answers with
# the level kept; requests no mixer knows fail.
reset </dev/null
out=$(under "$probe" mixer "$node" 0x1234c8)
fd=$(sed -n 's/^fd //p' <<<"$out")
request=$(sed -n 's/^unknown \(0x[0-9a-f]*\) .*/\1/p' <<<"$out")
check "probe mixer" "$out" "fd $fd
write 0 0x000034c8
unknown $request -1 Invalid argument
close 0"
check "probe log" "$(cat "$log")" "open $node = $fd
ioctl $node WRITE(pcm) 0x001234c8 = 0
ioctl $node $request = -1 EINVAL
close $node $fd"
check "unclamped level" "$("$simctl" get "$node" pcm)" "200 52"

# hw.snd.default_unit: state lines, value written, what the caller sees,
# the log line after the name, the unit afterwards.
while IFS='|' read -r lines value out line unit; do
	printf '%b\n' "$lines" | reset
	check "unit $value" "$(under "$probe" unit $value)" "$out"
	logged "sysctl hw.snd.default_unit$line"
	check "unit after writing $value" "$("$simctl" unit)" "$unit"
done <<'EOF'
unit 1||1| = 1|1
unit 1|3|1| 3 = 1|3
unit 1\nunit-refuse 5 EINVAL|5|-1 Invalid argument| 5 = -1 EINVAL|1
unit 1\nunit-refuse 5 EINVAL|6|1| 6 = 1|6
unit 2\nunit-fail read EIO||-1 Input/output error| = -1 EIO|2
unit 2\nunit-fail write EPERM|4|-1 Operation not permitted| 4 = -1 EPERM|2
||-1 No such file or directory| = -1 ENOENT|absent
|4|-1 No such file or directory| 4 = -1 ENOENT|absent
EOF

# /dev/sndstat: the units of the pcm lines, by the number their node's path
# ends in, in FreeBSD's format; a file given verbatim; or none at all.
# hw.snd.default_unit then takes only a unit that has channels.
units="unit 1
pcm play/rec Realtek ALC892 (Analog)
node $tmp/mixer1
pcm play NVIDIA (0x00a0) (HDMI/DP 8ch)
node $tmp/mixer2
pcm none Mixer only"
reset <<<"$units"
check "sndstat" "$(under cat /dev/sndstat)" "Installed devices:
pcm0: <Realtek ALC892 (Analog)> (play/rec)
pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play) default
pcm2: <Mixer only> (mixer only)
No devices installed from userspace."
grep -qx "open /dev/sndstat = [0-9]*" "$log" || fail "sndstat open not logged"
grep -qx "close /dev/sndstat [0-9]*" "$log" || fail "sndstat close not logged"
check "aumix beside the units" "$(under aumix -d "$node" -q | grep vol)" \
	"vol 75, 75"
for write in "0|1|0" "2|-1 Invalid argument|1" "7|-1 Invalid argument|1"; do
	IFS='|' read -r value out unit <<<"$write"
	reset <<<"$units"
	check "unit $value of the listed" "$(under "$probe" unit "$value")" "$out"
	check "unit after $value" "$("$simctl" unit)" "$unit"
done
printf 'pcm0: <verbatim>\n\tno heading\n' >"$tmp/sndstat"
reset <<<"sndstat-file $tmp/sndstat"
check "verbatim sndstat" "$(under cat /dev/sndstat)" "$(cat "$tmp/sndstat")"
for lines in "" "$units
sndstat-fail EBUSY"; do
	reset <<<"$lines"
	! under cat /dev/sndstat 2>/dev/null || fail "sndstat read with '$lines'"
done
logged "open /dev/sndstat = -1 EBUSY"

# Without a state file everything passes, sysctlbyname included.
reset </dev/null
for env in "SIMKERNEL_STATE=$tmp/missing" "-u SIMKERNEL_STATE"; do
	check "no state ($env)" "$(env $env LD_PRELOAD="$lib" "$probe" unit)" \
		"-1 No such file or directory"
	! env $env LD_PRELOAD="$lib" aumix -d "$node" -q 2>/dev/null ||
		fail "a node opened with $env"
done
check "nothing logged without a state" "$(cat "$log")" ""

# The clock adds up simulated calls only: a run that passes everything
# through does not even create it.
reset </dev/null
clock=$tmp/clock
ticks()
{
	od -An -t u8 -N 8 "$clock" | tr -d ' '
}
SIMKERNEL_CLOCK=$clock under cat "$tmp/plain" >/dev/null
[ ! -e "$clock" ] || fail "a passed-through run touched the clock"
SIMKERNEL_CLOCK=$clock under aumix -d "$node" -q >/dev/null
first=$(ticks)
[ "$first" -gt 0 ] || fail "aumix's calls not clocked"
SIMKERNEL_CLOCK=$clock under aumix -d "$node" -q >/dev/null
[ "$(ticks)" -gt "$first" ] || fail "the clock does not add up"

# A threaded program may fork while a thread is in a simulated call.
reset </dev/null
check "forks" "$(timeout 60 env LD_PRELOAD="$lib" "$probe" forks "$node")" \
	"failed 0"

# Writers in several processes at once lose none of each other's changes.
reset </dev/null
for i in $(seq 1 20); do
	under aumix -d "$node" -v"$i"
done &
for i in $(seq 101 120); do
	"$simctl" set "$node" pcm "$i" "$i"
done
wait
check "concurrent vol" "$("$simctl" get "$node" vol)" "20 20"
check "concurrent pcm" "$("$simctl" get "$node" pcm)" "120 120"

# DragonFly's busy flag: an open sets it, so aumix works from a clear flag;
# any close clears it, and requests on a descriptor still open then fail,
# here those of a probe holding the node while aumix comes and goes. The
# exit of a process that left the node open clears it too.
reset <<<"busy-flag 0"
check "aumix with the flag" "$(under aumix -d "$node" -q | grep vol)" \
	"vol 75, 75"
grep -qx "busy-flag 0" "$state" || fail "aumix's exit left the flag set"
coproc holder { under "$probe" held "$node"; }
read -r before <&"${holder[0]}"
under aumix -d "$node" -q >/dev/null
echo >&"${holder[1]}"
read -r after <&"${holder[0]}"
exec {holder[1]}>&-
wait
check "held before aumix" "$before" "devmask 0"
check "held after aumix" "$after" "devmask -1 Bad file descriptor"

# busy-drop N clears the flag right after every Nth open.
reset <<<$'busy-flag 0\nbusy-drop 2'
for outcome in ok failed ok failed; do
	if under aumix -d "$node" -q >/dev/null 2>&1; then
		got=ok
	else
		got=failed
	fi
	check "aumix under busy-drop 2" "$got" "$outcome"
done
logged "ioctl $node DEVMASK = -1 EBADF"
grep -qx "busy-opens 4" "$state" || fail "opens not counted"

echo "simkernel: all passed"
