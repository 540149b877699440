#!/bin/sh
# Renders the pictures the README shows: the tray with the popup open, the
# Mixer window and the Settings window, from the staged program (make test
# or make run stages it) under Xvfb with a window manager and a tray host.
# Usage: tools/screenshots.sh [BUILD_DIR]
# Needs xvfb, openbox, trayer, xdotool, x11-utils, x11-xserver-utils,
# imagemagick and gtk2-engines (for the Clearlooks theme).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/stage/bin/tonvale
preload=$build/tests/simkernel/libsimkernel.so
out=$root/docs
tmp=$(mktemp -d)
pids=

cleanup() {
	for pid in $pids; do
		kill "$pid" 2>/dev/null || true
	done
	rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

start() {
	# start COMMAND...: runs it in the background and remembers its pid.
	"$@" > "$tmp/log.$(basename "$1")" 2>&1 &
	pids="$pids $!"
}

wait_for() {
	# wait_for TEST...: polls TEST for up to ten seconds.
	tries=100
	until "$@" > /dev/null 2>&1; do
		tries=$((tries - 1))
		[ "$tries" -gt 0 ] || { echo "timed out: $*" >&2; exit 1; }
		sleep 0.1
	done
}

window_of() {
	xdotool search --onlyvisible --name "^$1\$" | head -n 1
}

Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3> "$tmp/display" \
    > /dev/null 2>&1 &
pids="$pids $!"
wait_for test -s "$tmp/display"
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
GTK2_RC_FILES=/usr/share/themes/Clearlooks/gtk-2.0/gtkrc
export GTK2_RC_FILES

start openbox --sm-disable
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window'
xsetroot -solid '#4c566a'
start trayer --edge top --align right --widthtype request --height 26 \
    --tint 0x2e3440 --transparent true --alpha 0 --SetDockType true

mkdir -p "$tmp/home"
cat > "$tmp/home/.tonvalerc" <<'RC'
[mixer]
phoneviasysctl = 1
phonehead = 1
out = 0
RC
cat > "$tmp/state" <<'STATE'
unit 0
node /dev/mixer
channel vol 65 65
channel bass 50 50
channel pcm 80 80
channel line 40 40
channel mic 20 20
channel cd 55 55
STATE

HOME=$tmp/home SIMKERNEL_STATE=$tmp/state LD_PRELOAD=$preload \
    start "$program"
# The icon has embedded once trayer's panel holds a window of ours.
embedded_icon() {
	panel=$(xdotool search --name '^panel$' | head -n 1)
	[ -n "$panel" ] || return 1
	xwininfo -tree -id "$panel" | awk '/"tonvale"/ { print $1; exit }' |
	    grep .
}
wait_for embedded_icon
sleep 1.5
icon=$(embedded_icon)
info=$(xwininfo -id "$icon")
field() {
	echo "$info" | sed -n "s/^ *$1: *//p"
}
icon_x=$(($(field 'Absolute upper-left X') + $(field Width) / 2))
icon_y=$(($(field 'Absolute upper-left Y') + $(field Height) / 2))

mkdir -p "$out"
xdotool mousemove "$icon_x" "$icon_y" click 1
sleep 1
import -window root -crop 440x250+584+0 "$out/popup.png"
xdotool mousemove "$icon_x" "$icon_y" click 1
sleep 0.5

xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 0.5
xdotool key Down Down Return
wait_for window_of "Tonvale - Mixer"
sleep 1
import -frame -window "$(window_of "Tonvale - Mixer")" "$out/mixer.png"
xdotool windowclose "$(window_of "Tonvale - Mixer")" 2>/dev/null ||
    wmctrl -c "Tonvale - Mixer"

xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 0.5
xdotool key Down Down Down Return
wait_for window_of "Tonvale - Settings"
sleep 1
import -frame -window "$(window_of "Tonvale - Settings")" "$out/settings.png"
echo "wrote $out/popup.png $out/mixer.png $out/settings.png"
