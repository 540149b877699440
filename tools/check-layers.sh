#!/bin/sh
# Fails when a source includes a header of a layer above its own. The
# layers call downwards only: ui may use mixer and app, mixer may use app,
# app uses neither. main.cpp starts them all and is no part of a layer.
#   sh tools/check-layers.sh SRC_DIR
set -eu

[ $# -eq 1 ] || { echo "usage: check-layers.sh SRC_DIR" >&2; exit 2; }
cd "$1"

# above LAYER: the layers LAYER must not include.
above() {
	case $1 in
	app) echo "mixer ui" ;;
	mixer) echo "ui" ;;
	ui) echo "" ;;
	esac
}

status=0
for layer in app mixer ui; do
	for up in $(above "$layer"); do
		hits=$(grep -n "^#include \"$up/" "$layer"/*.h "$layer"/*.cpp |
		    grep -v "^app/main.cpp:" || true)
		if [ -n "$hits" ]; then
			echo "$hits" | sed "s|\$|: $layer must not use $up|" >&2
			status=1
		fi
	done
done
exit $status
