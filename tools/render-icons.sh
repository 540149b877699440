#!/bin/sh
# Render the tray and popup pictures from their SVG sources.
#
# The tray states are drawn at 48 px because GTK scales status icons down to
# the panel size, and 48 halves cleanly onto a 24 px panel.  The popup
# pictures sit beside their widgets at natural size, so they are drawn at
# exactly 24 px.  Needs rsvg-convert (Debian: librsvg2-bin).
set -eu

here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
dir=$here/../data/icons/tray

command -v rsvg-convert >/dev/null 2>&1 || {
	echo "render-icons: rsvg-convert not found (install librsvg2-bin)" >&2
	exit 1
}

render()
{
	size=$1
	shift
	for name in "$@"; do
		rsvg-convert -w "$size" -h "$size" -o "$dir/$name.png.tmp" \
		    "$dir/src/$name.svg"
		mv -f "$dir/$name.png.tmp" "$dir/$name.png"
	done
}

render 48 1 2 3
render 24 273 431 430
