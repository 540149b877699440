"""Another client of the X display, for the end-to-end tests, through
Xlib by ctypes:

	python3 xclient.py grab SECONDS FD
		holds the keyboard for that long, writing a line on
		descriptor FD once it has it;
	python3 xclient.py window FD
		maps a window titled "other client" and keeps it until it
		is ended, writing its id on FD once it is mapped.
"""

import ctypes
import ctypes.util
import os
import sys
import time

GRAB_SUCCESS = 0
GRAB_MODE_ASYNC = 1

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
	ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
	ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
	ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
	ctypes.c_char_p]
xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def tell(fd, text):
	os.write(fd, (text + "\n").encode())
	os.close(fd)


def grab(display, seconds, fd):
	# Taken again until it is had: the tests start this while no one
	# else holds the keyboard, but the window manager may for a moment.
	root = xlib.XDefaultRootWindow(display)
	while xlib.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC,
	    GRAB_MODE_ASYNC, 0) != GRAB_SUCCESS:
		time.sleep(0.01)
	xlib.XSync(display, 0)
	tell(fd, "grabbed")
	time.sleep(seconds)


def window(display, fd):
	root = xlib.XDefaultRootWindow(display)
	wid = xlib.XCreateSimpleWindow(display, root, 100, 100, 200, 150, 0,
		0, 0xffffff)
	xlib.XStoreName(display, wid, b"other client")
	xlib.XMapWindow(display, wid)
	xlib.XSync(display, 0)
	tell(fd, str(wid))
	while True:
		time.sleep(60)


def main(args):
	display = xlib.XOpenDisplay(None)
	if not display:
		sys.exit("xclient.py: cannot open display")
	if len(args) == 3 and args[0] == "grab":
		grab(display, float(args[1]), int(args[2]))
	elif len(args) == 2 and args[0] == "window":
		window(display, int(args[1]))
	else:
		sys.exit(__doc__)


if __name__ == "__main__":
	main(sys.argv[1:])
