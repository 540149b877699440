"""The popup's focus, grab, minimising and place under each window
manager and without one, driven by real X events and by other clients:
a window that takes the focus, a client that holds the keyboard as the
popup maps, the window manager's minimise and show-desktop.

Usage: test_popup_focus.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, fluxbox, icewm, fvwm,
jwm, i3, trayer, xdotool, xwininfo, xprop and wmctrl.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, installed

NODE = "/dev/mixer"
DEVICE = "node %s\nchannel vol 30 30\nchannel pcm 40 40\n" % NODE
XCLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
	"xclient.py")

# What can be tried under each window manager: whether a program can make
# another window the active one, whether the click on the icon comes
# through while another client holds the keyboard, and whether the window
# manager minimises windows.  Without a window manager nothing tells the
# popup that the focus moved, and the click does not reach the icon while
# the keyboard is held (the in-process tests take that case); fvwm makes
# no other window active while the popup holds the pointer; icewm does not
# always minimise the popup when asked; i3 has no minimised windows.
WINDOW_MANAGERS = {
	False: dict(activates=False, clicks_held=False, minimises=False),
	"openbox": dict(activates=True, clicks_held=True, minimises=True),
	"fluxbox": dict(activates=True, clicks_held=True, minimises=True),
	"icewm": dict(activates=True, clicks_held=True, minimises=False),
	"fvwm": dict(activates=False, clicks_held=True, minimises=True),
	"jwm": dict(activates=True, clicks_held=True, minimises=True),
	"i3": dict(activates=True, clicks_held=True, minimises=False),
}

prefix = simkernel = None


class PopupFocusTest(unittest.TestCase):
	def start(self, window_manager):
		d = self.d = Desktop(prefix, simkernel, DEVICE, window_manager)
		self.addCleanup(d.stop)
		d.start()
		d.wait("poll", lambda: "2.png" in d.tray_pictures())
		return d

	def level(self):
		return self.d.simctl("get", NODE, "vol")

	def other_window(self):
		d = self.d
		wid = int(d.spawn_ready("window", ["python3", XCLIENT,
			"window", "{fd}"]))
		return d.wait("other window", lambda: d.tree().get(wid))

	def focus_elsewhere(self):
		"""A program calls for the focus for a window of its own: the
		popup goes, and the keyboard with it."""
		d = self.d
		d.show_popup()
		other = self.other_window()
		d.xdotool("windowactivate", other.id)
		d.popup_hidden("another window took the focus")
		d.key("Right")
		self.assertEqual(self.level(), "30 30", "a key reached the popup")

	def keyboard_held(self):
		"""Another client holds the keyboard as the popup maps, longer
		than the popup tries for its grab: once it lets go, the
		keyboard reaches the popup, and Escape hides it."""
		d = self.d
		d.spawn_ready("grab", ["python3", XCLIENT, "grab", "1.5",
			"{fd}"])
		grab = d.processes[-1]
		d.show_popup()
		grab.wait(timeout=5)
		d.key("Right")
		d.wait("vol written", lambda: self.level() == "31 31")
		d.key("Escape")
		d.popup_hidden("Escape without the grab")

	def minimise(self):
		"""Minimised by the window manager, the popup counts as
		hidden: one click shows it again."""
		d = self.d
		popup = d.show_popup()
		d.xdotool("windowminimize", popup.id)
		d.popup_hidden("the window manager's minimise")
		self.assertEqual(d.show_popup().id, popup.id)
		d.key("Escape")
		d.popup_hidden("Escape after the minimise")

	def show_desktop(self):
		"""Show-desktop on and off does not bring back a popup that it
		hid (jwm leaves a window on every desktop shown)."""
		d = self.d
		if "_NET_SHOWING_DESKTOP" not in d.run("xprop", "-root",
		    "_NET_SUPPORTED"):
			return
		d.show_popup()
		d.run("wmctrl", "-k", "on", check=True)
		d.run("sleep", "0.5")
		went = d.popup() is None
		d.run("wmctrl", "-k", "off", check=True)
		d.run("sleep", "0.5")
		if went:
			self.assertIsNone(d.popup(), "back after show-desktop")
			d.show_popup()
		d.key("Escape")
		d.popup_hidden("Escape after show-desktop")

	def session(self, window_manager):
		d = self.start(window_manager)
		does = WINDOW_MANAGERS[window_manager]
		if does["activates"]:
			self.focus_elsewhere()
		if does["clicks_held"]:
			self.keyboard_held()
		if does["minimises"]:
			self.minimise()
			self.show_desktop()
		self.assertIsNone(d.program.poll(), d.output("program"))

	def test_popup(self):
		for window_manager in WINDOW_MANAGERS:
			with self.subTest(window_manager=window_manager):
				self.session(window_manager)
				self.d.stop()


def main():
	global prefix, simkernel
	prefix, simkernel = installed("fluxbox", "icewm", "fvwm", "jwm", "i3",
		"wmctrl")
	unittest.main()


if __name__ == "__main__":
	main()
