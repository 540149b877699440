#!/bin/bash
# Tonvale against the least program that does its idle work (floor.cpp):
# the time from start to the icon embedded in a real tray, memory after ten
# idle seconds, and instructions and system calls per idle tick.  Both run
# on X servers of their own with a tray each, from the end-to-end tests'
# desktop, and under the simulated kernel, several times; the table holds
# medians (means for the system calls, which change between starts in
# whole numbers).  Every process it starts is ended by its pid, and its
# scratch files live in one temporary directory that goes at exit.
# "make bench" installs what it needs first (sh tools/deps.sh bench).
set -euo pipefail
export LC_ALL=C

cd "$(dirname "$0")/.."
root=$(pwd)
runs=${RUNS:-5}
idle=10		# seconds from the icon in the tray to the memory reading
ticks=10	# idle ticks in each traced or profiled window
starts=20	# timed starts of each program in a run
out=$root/build/bench
program=$root/build/stage/bin/tonvale
picture=$root/build/stage/share/tonvale/icons/tray/1.png
simkernel=$root/build/tests/simkernel/libsimkernel-bench.so
desktop=$root/tests/e2e/desktop.py
# What runs in the floor's column: the floor, or with BESIDE=/path/to/tonvale
# another build of Tonvale (the commit before a change, say), which then
# shows as "beside".
floor=("$out/floor" "$picture")
floor_name=floor
floor_tick='on_tick(void*)'
floor_column=floor
if [ -n "${BESIDE:-}" ]; then
	floor=("$BESIDE")
	floor_name=tonvale
	floor_tick='on_poll(void*)'
	floor_column=beside
fi
# The device, in device order: channel:level.  Two channels stand before
# pcm so that reading "up to the channel" shows.
channels="vol:50 synth:40 pcm:50 line:30 mic:20 cd:60"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tonvale-bench.XXXXXX")
: > "$tmp/pids"
failed=

die()
{
	echo "run.sh: $*" >&2
	exit 1
}

started()
{
	echo "$1" >> "$tmp/pids"
}

# Newest first, so that no program outlives its X server.
end_started()
{
	local pid

	for pid in $(tac "$tmp/pids"); do
		kill "$pid" 2> /dev/null || true
	done
	for pid in $(tac "$tmp/pids"); do
		wait "$pid" 2> /dev/null || true
	done
	: > "$tmp/pids"
}

trap 'end_started; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM

# What the bench runs itself; the desktop names what it lacks.
need_tools()
{
	local missing='' tool

	for tool in cmake c++ pkg-config python3 valgrind vgdb strace; do
		command -v "$tool" > /dev/null || missing="$missing $tool"
	done
	[ -z "$missing" ] ||
	    die "missing$missing (from sh tools/deps.sh bench)"
}

# Only the program and the simulated kernel, staged as "make test" stages
# them: the benchmark does not wait on the whole test suite building.  The
# simulator is the one built for the benchmark, which brings no shared
# library into either program.  The floor is built as Tonvale is
# (RelWithDebInfo), so that the two compare.
build()
{
	cmake -S . -B build -DCMAKE_INSTALL_PREFIX="$root/build/stage" \
	    -DTONVALE_TESTS=ON > /dev/null
	cmake --build build -j 4 --target tonvale simkernel_bench
	cmake --install build > /dev/null
	if ldd "$program" | grep -q libasan; then
		die "$program is built with the sanitizers: rebuild it plain"
	fi
	mkdir -p "$out"
	c++ -std=c++17 -O2 -g -DNDEBUG -Wall -Wextra -o "$out/floor" \
	    bench/floor.cpp $(pkg-config --cflags --libs gtk+-2.0 x11)
	c++ -std=c++17 -O2 -Wall -Wextra -o "$out/watch_tray" \
	    bench/watch_tray.cpp $(pkg-config --cflags --libs x11)
	# Pages of a file just written stay dirty in the page cache until
	# they reach the disk, and smaps counts the pages of the programs and
	# the simulator as their private dirty memory until then.
	sync
}

# within SECONDS COMMAND...: true as soon as COMMAND succeeds, false if it
# has not within SECONDS.
within()
{
	local tries=$(($1 * 20))

	shift
	until "$@"; do
		((--tries > 0)) || return 1
		sleep 0.05
	done
}

write_state()
{
	local c

	{
		echo "log $2"
		echo "node /dev/mixer"
		for c in $channels; do
			echo "channel ${c%:*} ${c#*:} ${c#*:}"
		done
	} > "$1"
}

# What the device must see in one idle tick: read_level("vol"), then
# read_level("pcm").
expected_tick()
{
	local want c

	for want in vol pcm; do
		echo "open /dev/mixer"
		echo "ioctl /dev/mixer DEVMASK"
		echo "ioctl /dev/mixer RECMASK"
		echo "ioctl /dev/mixer RECSRC"
		for c in $channels; do
			echo "ioctl /dev/mixer READ(${c%:*})"
			if [ "${c%:*}" = "$want" ]; then
				break
			fi
		done
		echo "close /dev/mixer"
	done
}

tick_lines=$(expected_tick | wc -l)

# The simulator's log without values and descriptor numbers.
calls_of()
{
	sed -E 's/ = .*//; s/^(close [^ ]+) [0-9]+$/\1/' "$1"
}

# A screen with a tray for instance $1, "display tray" in $1.x; false,
# with it ended, when it does not come up: another server may take the
# display number that Xvfb picked.
try_display()
{
	local x=$run_dir/$1 pid display panel

	rm -f "$x.ready"
	mkfifo "$x.ready"
	python3 "$desktop" tray > "$x.ready" 2> "$x.xlog" &
	pid=$!
	started $pid
	if read -r display panel < "$x.ready"; then
		echo "$display $panel" > "$x.x"
		return
	fi
	kill $pid 2> /dev/null || true
	wait $pid || true
	return 1
}

start_display()
{
	try_display "$1" || try_display "$1" || try_display "$1" ||
	    die "no X server with a tray for $1: $(cat "$run_dir/$1.xlog")"
}

# launch NAME COMMAND...: on NAME's display, under the simulated kernel,
# with a home of its own and nothing else from this environment.  The
# start-up is timed from launched_at; the simulator adds the time its calls
# take to NAME.clock.
launch()
{
	local n=$1 display panel

	shift
	read -r display panel < "$run_dir/$n.x"
	write_state "$run_dir/$n.state" "$run_dir/$n.log"
	: > "$run_dir/$n.log"
	mkdir -p "$run_dir/$n.home"
	rm -f "$run_dir/$n.clock"
	launched_at=$EPOCHREALTIME
	env -i HOME="$run_dir/$n.home" DISPLAY="$display" \
	    LD_PRELOAD="$simkernel" SIMKERNEL_STATE="$run_dir/$n.state" \
	    SIMKERNEL_CLOCK="$run_dir/$n.clock" \
	    "$@" > "$run_dir/$n.out" 2>&1 &
	started $!
	echo $! > "$run_dir/$n.pid"
}

# gone NAME SECONDS: true once NAME's icon has left its tray, within
# SECONDS.
gone()
{
	local display panel

	read -r display panel < "$run_dir/$1.x"
	python3 "$desktop" gone "$display" "$panel" \
	    "$(cat "$run_dir/$1.pid")" "$2"
}

name_of()
{
	case $1 in
	t*) echo tonvale ;;
	*) echo "$floor_name" ;;
	esac
}

# Instances t and f run plain, tc and fc under callgrind, with the names
# uncompressed for callgrind_counts and a file of each dump for every
# thread, so that the main thread's count shows apart from the font
# thread's that every GTK program pays.
start()
{
	local n=$1 cmd

	case $n in
	t*) cmd=("$program") ;;
	*) cmd=("${floor[@]}") ;;
	esac
	case $n in
	?c) cmd=(valgrind --tool=callgrind --separate-threads=yes
	    --compress-strings=no --compress-pos=no
	    --callgrind-out-file="$run_dir/$n.cg"
	    "${cmd[@]}") ;;
	esac
	launch "$n" "${cmd[@]}"
}

stop()
{
	local pid

	pid=$(cat "$run_dir/$1.pid")
	kill "$pid"
	wait "$pid" || true
	gone "$1" 5 || die "$1: the icon stays in the tray"
}

# Nanoseconds that NAME's simulated calls have taken so far.
simulated_ns()
{
	if [ -s "$run_dir/$1.clock" ]; then
		od -An -t u8 -N 8 "$run_dir/$1.clock" | tr -d ' '
	else
		echo 0
	fi
}

# start_embedded NAME SECONDS: starts NAME and returns as soon as its icon
# is in its tray, the moment in embedded_at.  watch_tray tells it from one
# process that sleeps until the tray changes, connected before the start.
start_embedded()
{
	local n=$1 name display panel ready

	name=$(name_of "$n")
	read -r display panel < "$run_dir/$n.x"
	coproc WATCH {
		DISPLAY=$display "$out/watch_tray" "$panel" "$name" "$2"
	}
	started "$WATCH_PID"
	read -r ready <&"${WATCH[0]}" || die "$n: watch_tray did not start"
	start "$n"
	read -r embedded_at <&"${WATCH[0]}" ||
	    die "$n: no icon in the tray after $2 s: $(cat "$run_dir/$n.out")"
	wait "$WATCH_PID" 2> /dev/null || true
}

# The time the simulator took is not the program's: a kernel answers these
# calls in microseconds.
time_startup()
{
	local n=$1

	start_embedded "$n" 30
	awk -v a="$launched_at" -v b="$embedded_at" \
	    -v sim="$(simulated_ns "$n")" 'BEGIN {
		printf "%.1f %.1f\n", (b - a) * 1000 - sim / 1e6, sim / 1e6
	}' >> "$run_dir/$n.start"
	echo "$embedded_at" > "$run_dir/$n.embedded"
}

# Each program starts $starts times, taking turns, after a start that is
# not timed: it fills the page cache and has Tonvale write the settings
# file that every later start reads.  The last start of each stays up.
time_startups()
{
	local i n order

	for ((i = 0; i <= starts; i++)); do
		order="t f"
		if (((i + $1) % 2)); then
			order="f t"
		fi
		for n in $order; do
			time_startup "$n"
			if ((i < starts)); then
				stop "$n"
			fi
		done
	done
	sed -i 1d "$run_dir/t.start" "$run_dir/f.start"
}

lines()
{
	wc -l < "$1"
}

longer()
{
	[ "$(lines "$1")" -ge "$2" ]
}

# Waits until the log has at least $2 lines and then for 0.3 s of quiet,
# and prints its length: the tick has finished and the next is most of a
# second away.
quiet_at()
{
	local log=$1 last now

	within $((ticks + 5)) longer "$log" "$2" ||
	    die "$log: no tick for $((ticks + 5)) s"
	last=$(lines "$log")
	for _ in $(seq 20); do
		sleep 0.3
		now=$(lines "$log")
		if [ "$now" = "$last" ]; then
			echo "$last"
			return
		fi
		last=$now
	done
	die "$log: the device is never left alone"
}

after_tick()
{
	quiet_at "$1" $(($(lines "$1") + 1))
}

untouched()
{
	[ "$(lines "$1")" = "$2" ] || die "$1: a tick came inside $3"
}

traced()
{
	awk '/^TracerPid:/ { exit $2 == 0 }' "/proc/$1/status"
}

# Memory after the idle wait, then strace over $ticks whole ticks, which
# also cuts the simulator's log to the same window.
measure_idle()
{
	local n=$1 pid log=$run_dir/$1.log from to spid

	pid=$(cat "$run_dir/$n.pid")
	sleep "$(awk -v e="$(cat "$run_dir/$n.embedded")" \
	    -v now="$EPOCHREALTIME" -v idle=$idle \
	    'BEGIN { d = e + idle - now; print (d > 0 ? d : 0) }')"
	awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" > "$run_dir/$n.rss"
	awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" \
	    > "$run_dir/$n.pss"
	awk '/^Private_Dirty:/ { print $2 }' "/proc/$pid/smaps_rollup" \
	    > "$run_dir/$n.dirty"
	awk '/^Threads:/ { print $2 }' "/proc/$pid/status" \
	    > "$run_dir/$n.threads"
	from=$(after_tick "$log")
	strace -f -qq -tt -T -p "$pid" -o "$run_dir/$n.strace" &
	spid=$!
	started $spid
	within 1 traced "$pid" || die "strace did not attach to $n"
	untouched "$log" "$from" "the attach of strace"
	to=$(quiet_at "$log" $((from + ticks * tick_lines)))
	kill -INT "$spid"
	wait "$spid" || true
	sed -n "$((from + 1)),${to}p" "$log" > "$run_dir/$n.window"
}

# dump NAME N: callgrind's counters into NAME.cg.N-01 for the main thread,
# -02 and on for the others, which leaves them at zero.  vgdb returns once
# the dump is written.
dump()
{
	vgdb --pid="$(cat "$run_dir/$1.pid")" dump > /dev/null 2>&1
	within 10 test -s "$run_dir/$1.cg.$2-01" || die "$1: no dump $2"
}

# Clock ticks of processor time that process $1 has used.
cpu_time()
{
	awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# settle NAME: returns once NAME has used no processor time for 0.2 s,
# waiting in its main loop.
settle()
{
	local pid last now

	pid=$(cat "$run_dir/$1.pid")
	now=$(cpu_time "$pid")
	for _ in $(seq 50); do
		last=$now
		sleep 0.2
		now=$(cpu_time "$pid")
		if [ "$now" = "$last" ]; then
			return
		fi
	done
	die "$1: still busy 10 s after its icon came"
}

# One program at a time, so that each dump comes at the program's own
# embedding: dump 1 holds the start-up from exec to the icon in the tray,
# dump 2 what the program goes on to do until it waits for its first tick.
profile_startup()
{
	local n=$1

	start_embedded "$n" 60
	dump "$n" 1
	settle "$n"
	dump "$n" 2
}

# Zeroes callgrind's counters and dumps them $ticks ticks later, both while
# the program sleeps, so that the dump holds whole ticks only.  vgdb wakes
# a valgrind that is blocked in a system call.
profile_window()
{
	local n=$1 pid log=$run_dir/$1.log from to

	pid=$(cat "$run_dir/$n.pid")
	after_tick "$log" > /dev/null
	from=$(after_tick "$log")
	vgdb --pid="$pid" zero > /dev/null 2>&1
	untouched "$log" "$from" "the zeroing of the counters"
	to=$(quiet_at "$log" $((from + ticks * tick_lines)))
	dump "$n" 3
	untouched "$log" "$to" "the dump"
}

run_once()
{
	local r=$1 n jobs=()

	run_dir=$tmp/run$r
	mkdir "$run_dir"
	for n in t f tc fc; do
		start_display $n
	done
	# Up and idle before any start is timed.
	for n in tc fc; do
		profile_startup $n
	done
	time_startups "$r"
	measure_idle t & jobs+=($!)
	measure_idle f & jobs+=($!)
	profile_window tc & jobs+=($!)
	profile_window fc & jobs+=($!)
	for n in "${jobs[@]}"; do
		started "$n"
	done
	for n in "${jobs[@]}"; do
		wait "$n" || die "run $r failed"
	done
	end_started
}

# strace_counts STATE LOG STRACE: "traced own wakes fdwakes xreads".
strace_counts()
{
	awk -v state="$1" -v logf="$2" -f bench/strace_counts.awk "$3"
}

# callgrind_counts TICK FILE...: "total sim tick_calls tick_cost opens
# closes" over the files of one dump.
callgrind_counts()
{
	local tick=$1

	shift
	awk -v tick="$tick" -f bench/callgrind_counts.awk "$@"
}

per_tick()
{
	awk -v n="$1" -v t=$ticks 'BEGIN { print n / t }'
}

result()
{
	echo "$1 $2 $3" >> "$tmp/results"
}

check_device()
{
	local n=$1 r=$2

	if ! cmp -s <(for _ in $(seq $ticks); do expected_tick; done) \
	    <(calls_of "$run_dir/$n.window"); then
		echo "run $r, $n: the device saw other calls than" \
		    "mandated; the first tick against the window:"
		diff <(expected_tick) <(calls_of "$run_dir/$n.window") |
		    head -20
		failed=1
	fi >&2
}

analyse_idle()
{
	local n=$1 prog=$2 value sim traced own wakes fdwakes xreads ioctls

	while read -r value sim; do
		result "$prog" start "$value"
		result "$prog" start_sim "$sim"
	done < "$run_dir/$n.start"
	result "$prog" rss "$(cat "$run_dir/$n.rss")"
	result "$prog" pss "$(cat "$run_dir/$n.pss")"
	result "$prog" dirty "$(cat "$run_dir/$n.dirty")"
	check_device "$n" "$r"
	read -r traced own wakes fdwakes xreads < <(strace_counts \
	    "$run_dir/$n.state" "$run_dir/$n.log" "$run_dir/$n.strace")
	# The simulator answers the ioctls in the process; a kernel would
	# take a system call for each.
	ioctls=$(grep -c '^ioctl' "$run_dir/$n.window" || true)
	result "$prog" sys "$(per_tick $((own + ioctls)))"
	result "$prog" traced "$(per_tick "$traced")"
	result "$prog" wakes "$(per_tick "$wakes")"
	result "$prog" xreads "$(per_tick "$xreads")"
	if [ "$fdwakes" != 0 ] || [ "$(cat "$run_dir/$n.threads")" != 1 ]
	then
		echo "run $r, $prog: $fdwakes polls ended by an event," \
		    "$(cat "$run_dir/$n.threads") threads" >&2
		failed=1
	fi
	if [ $((traced % ticks)) != 0 ] || [ $((own % ticks)) != 0 ]; then
		echo "run $r, $prog: ticks of unequal system calls" \
		    "($traced traced, $own own over $ticks ticks)" >&2
	fi
}

# The instructions of dump $2 of instance $1 but the simulator's, on all
# threads, or with $4 "main" on the main thread alone; empty if a tick
# ($3) came before the dump.
startup_count()
{
	local files=("$run_dir/$1.cg.$2"-*) total sim calls cost opens closes

	if [ "$4" = main ]; then
		files=("$run_dir/$1.cg.$2-01")
	fi
	read -r total sim calls cost opens closes < <(callgrind_counts \
	    "$3" "${files[@]}")
	if [ "$calls" = 0 ]; then
		echo $((total - sim))
	fi
}

# The start-up rows of one run, of the whole process and of its main
# thread (the keys with "_main"): dump 1 counts to the icon, dumps 1 and 2
# together to the first wait.  From a tick before a dump on, the run's
# rows are left out.
analyse_startup()
{
	local n=$1 prog=$2 tick=$3 threads suffix key dump count sum

	for threads in all main; do
		suffix=${threads/all/}
		sum=0
		dump=1
		for key in start_ir start_all; do
			count=$(startup_count "$n" $dump "$tick" "$threads")
			if [ -z "$count" ]; then
				echo "run $r, $prog: a tick came before start-up" \
				    "dump $dump, which is left out" >&2
				return
			fi
			sum=$((sum + count))
			result "$prog" "$key${suffix:+_$suffix}" "$sum"
			dump=2
		done
	done
}

# keep DUMP NAME: the dump's files, one a thread, as build/bench/NAME-TT.
keep()
{
	local file

	for file in "$run_dir/$1"-*; do
		cp "$file" "$out/$2-${file##*-}"
	done
}

analyse_profile()
{
	local n=$1 prog=$2 tick=$3 total sim calls cost opens closes

	analyse_startup "$n" "$prog" "$tick"
	read -r total sim calls cost opens closes < <(callgrind_counts \
	    "$tick" "$run_dir/$n.cg.3"-*)
	if [ "$calls" != $ticks ] || [ "$opens" != $((2 * ticks)) ] ||
	    [ "$closes" != $((2 * ticks)) ]; then
		die "run $r, $prog: the profile holds $calls ticks," \
		    "$opens opens and $closes closes, not $ticks ticks"
	fi
	result "$prog" ir "$(per_tick $((total - sim)))"
	result "$prog" ir_tick "$(per_tick $((cost - sim)))"
	result "$prog" ir_loop "$(per_tick $((total - cost)))"
	result "$prog" ir_all "$(per_tick "$total")"
	rm -f "$out/callgrind."*".$prog"*
	keep "$n.cg.1" "callgrind.start.$prog"
	keep "$n.cg.2" "callgrind.settle.$prog"
	keep "$n.cg.3" "callgrind.idle.$prog"
}

analyse_run()
{
	analyse_idle t tonvale
	analyse_idle f floor
	analyse_profile tc tonvale 'on_poll(void*)'
	analyse_profile fc floor "$floor_tick"
}

# figure median|mean PROGRAM KEY
figure()
{
	awk -v p="$2" -v k="$3" '$1 == p && $2 == k { print $3 }' \
	    "$tmp/results" | sort -g | awk -v how="$1" -f bench/summary.awk
}

# row KEY median|mean TARGET LABEL: TARGET is "target" for the figures that
# must stay within 5 % of the floor.
row()
{
	local a b

	a=$(figure "$2" tonvale "$1")
	b=$(figure "$2" floor "$1")
	awk -v a="$a" -v b="$b" -v target="$3" -v label="$4" -f bench/row.awk
}

# The system calls of one start are the same at every idle tick, but not
# from one start to the next (the X library reads its socket once or twice
# a wake-up, by what it has outstanding when the program goes idle): a
# mean of the runs tells more than their median there.
table()
{
	printf "%-44s %10s %10s %7s  %s\n" figure tonvale "$floor_column" \
	    ratio "within 5%"
	row start median target "start-up to icon in the tray (ms)"
	row start_sim median - "  simulated kernel, taken out (ms)"
	row start_ir median target "instructions to the icon, all threads"
	row start_ir_main median target "  on the main thread"
	row start_all median - "and on to the first wait, all threads"
	row start_all_main median - "  on the main thread"
	row rss median target "resident memory, VmRSS (kB)"
	row pss median target "proportional memory, Pss (kB)"
	row dirty median target "private dirty memory (kB)"
	row ir median target "instructions per idle tick"
	row ir_tick median - "  in the tick function"
	row ir_loop median - "  in the main loop around it"
	row ir_all median - "  with the simulated kernel"
	row sys mean target "system calls per idle tick (mean)"
	row xreads mean - "  reads of the X connection"
	row traced mean - "  as traced, with the simulator's"
	row wakes mean - "wake-ups per idle tick (mean)"
}

need_tools
build
for ((r = 1; r <= runs; r++)); do
	echo "run $r of $runs" >&2
	run_once $r
	analyse_run
done
echo "$(date -u "+%Y-%m-%d %H:%M UTC"), $runs runs of $starts starts, medians:"
table | tee "$out/figures.txt"
cp "$tmp/results" "$out/runs.txt"
[ -z "$failed" ] || die "some checks failed (above)"
echo "device calls per tick as mandated; only the one-second tick woke" \
    "either program"
