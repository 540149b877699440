#!/bin/sh
# Installs what building (deps.sh build), testing (deps.sh test), the
# benchmark (deps.sh bench) or the screenshots (deps.sh screenshots) need
# and is missing; the last two run on Linux only. Safe to run again: it
# installs nothing that is already there.
set -eu

# The benchmark and the screenshots build the tests' way and run on their
# desktop, so they need the test set and a few tools more.
extra=
what=${1:-build}
case $what in
build|test)
	;;
bench|screenshots)
	extra=$what
	what=test
	;;
*)
	echo "usage: deps.sh [build|test|bench|screenshots]" >&2
	exit 2
	;;
esac

missing=
need() {
	# need PACKAGE: remember PACKAGE (a Debian package, or an origin in
	# the ports tree on the BSDs) when the system lacks it.
	if ! have "$1"; then
		missing="$missing $1"
	fi
}

case $(uname -s) in
DragonFly|FreeBSD)
	# The benchmark traces with strace and both drive the end-to-end
	# tests' desktop, which is made of Debian's tools.
	if [ -n "$extra" ]; then
		echo "deps.sh: $extra runs on Linux only" >&2
		exit 1
	fi
	# Packages are named by their origin in the ports tree, which stays
	# when a package is renamed; pkg install takes origins as well.
	have() { pkg info -e -O "$1"; }
	# need_command COMMAND ORIGIN: the command may come from another
	# package than ORIGIN's (cmake from the devel/cmake metaport).
	need_command() {
		if ! command -v "$1" >/dev/null 2>&1; then
			missing="$missing $2"
		fi
	}
	need_command cmake devel/cmake-core
	need_command pkg-config devel/pkgconf
	need x11-toolkits/gtk20
	need x11/libX11
	need devel/inih
	need devel/uthash
	need x11/keybinder
	# What the suite runs here: the unit tests without a display, the
	# BSD side of the default unit, the simulator against aumix, the
	# manual page (mandoc is in base), the desktop entries, the install
	# and the Makefile under make. The rest needs Linux; make test names
	# each part it skips.
	if [ "$what" = test ]; then
		need devel/googletest
		need devel/desktop-file-utils
		need shells/bash
		need audio/aumix
	fi
	[ -z "$missing" ] && exit 0
	if [ "$(id -u)" -eq 0 ]; then
		pkg install -y $missing
		exit 0
	fi
	;;
Linux)
	if command -v dpkg-query >/dev/null 2>&1; then
		have() {
			dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
			    grep -q 'ok installed'
		}
		need cmake
		need g++
		need make
		need pkg-config
		need libgtk2.0-dev
		need libx11-dev
		need libinih-dev
		need uthash-dev
		need libkeybinder-dev
		if [ "$what" = test ]; then
			need libgtest-dev
			need bmake
			need xvfb
			need xauth
			need aumix
			need valgrind
			need mandoc
			need desktop-file-utils
			need openbox
			need fluxbox
			need icewm
			need fvwm
			need jwm
			need i3-wm
			need trayer
			need xdotool
			need xbindkeys
			need x11-xserver-utils
			need x11-utils
			need python3
			need wmctrl
			need dbus
			need at-spi2-core
			need libatk-adaptor
			need libgail-common
			need python3-pyatspi
			need locales
			need clang
			need clang-format
			need libclang-rt-14-dev
			need acl
			need attr
		fi
		case $extra in
		bench)
			need strace
			;;
		screenshots)
			need imagemagick
			need x11-xserver-utils
			need gtk2-engines
			need gnome-themes-extra
			;;
		esac
		[ -z "$missing" ] && exit 0
		if [ "$(id -u)" -eq 0 ]; then
			apt-get update
			DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
			exit 0
		fi
	else
		missing="cmake C++17-compiler pkg-config gtk+-2.0 inih uthash"
		missing="$missing keybinder"
	fi
	;;
*)
	missing="cmake C++17-compiler pkg-config gtk+-2.0 inih uthash"
	missing="$missing keybinder"
	;;
esac

echo "deps.sh: missing:$missing" >&2
echo "deps.sh: install them (as root this script does it) and run again" >&2
exit 1
