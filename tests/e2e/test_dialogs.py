"""The installed program's error dialogs on a desktop: titled, and in
the middle of their window, or of the screen for the popup's, under
openbox, fluxbox, icewm and no window manager.

Usage: test_dialogs.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, fluxbox, icewm,
trayer, xdotool, xwininfo, xprop, dbus-daemon and the accessibility bus
with pyatspi.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, find, installed

# The default unit can be neither read nor written, so that a click on
# the icon and Save in the Settings window each bring up a dialog.
DEVICE = ("node /dev/mixer\nchannel vol 30 30\nchannel pcm 40 40\n"
	"unit 0\nunit-fail read EIO\nunit-fail write EIO\n")
SWITCHING = "[mixer]\nphoneviasysctl = 1\n"
SETTINGS = "Tonvale - Settings"
SCREEN = (1024, 768)
# How far a window manager's frame may move a dialog off the middle.
FRAME = 30

prefix = simkernel = None


class DialogTest(unittest.TestCase):
	def desktop(self, window_manager):
		d = Desktop(prefix, simkernel, DEVICE, window_manager,
			accessible=True)
		self.addCleanup(d.stop)
		d.start()
		self.first_poll(d, 0)
		return d

	def first_poll(self, d, seen):
		"""Waits until the program, started after the first seen lines
		of the device log, has drawn its icon from the levels: a
		slower build may still be on its way into the main loop when
		its icon is embedded."""
		d.wait("poll", lambda: "2.png" in d.tray_pictures(
			d.log_lines()[seen:]))

	def dialog(self, d):
		"""The error dialog once it is on the screen.  xdotool matches
		names regardless of case, and the untitled popup goes by the
		program's name."""
		def titled(window):
			return d.run("xprop", "-id", str(window.id),
				"WM_NAME").strip().endswith('= "Tonvale"')
		return d.wait("error dialog", lambda: [window for window in
			d.titled("Tonvale") if d.viewable(window) and
			titled(window)])[0]

	def assertNear(self, d, dialog, centre):
		"""The dialog is, or comes within a moment, around centre.  It
		is found in a tree read before it was viewable, and a window
		manager may place it only as it maps it, so where it stands
		is read again until it is there."""
		def off(window):
			x, y = window.center()
			return max(abs(x - centre[0]), abs(y - centre[1]))
		try:
			d.wait("dialog placed", lambda: off(d.now(dialog)) <=
				FRAME)
		except AssertionError:
			self.fail("%r not around %r" % (d.now(dialog), centre))

	def popup_dialog(self, window_manager):
		"""A failed read on a click on the icon: the dialog takes the
		middle of the screen."""
		d = self.desktop(window_manager)
		d.choose(d.icon, "Exit")
		d.wait("exit", lambda: d.program.poll() is not None)
		with open(os.path.join(d.home, ".tonvalerc"), "w") as rc:
			rc.write(SWITCHING)
		seen = len(d.log_lines())
		d.start_program()
		self.first_poll(d, seen)
		d.click(d.icon)
		self.assertNear(d, self.dialog(d),
			(SCREEN[0] // 2, SCREEN[1] // 2))

	def settings_dialog(self, window_manager):
		"""A failed write on Save: the dialog stands over the Settings
		window, which is moved off the middle first."""
		d = self.desktop(window_manager)
		d.choose(d.icon, "Settings")
		window = d.wait(SETTINGS, lambda: [window for window in
			d.titled(SETTINGS) if d.viewable(window)])[0]
		d.xdotool("windowmove", window.id, 0, 40)
		d.wait("Settings moved", lambda: d.now(window).x < 20)
		widgets = d.wait("Save", lambda: find(d.widgets(),
			"push button", "Save"))
		d.click(widgets[0])
		self.assertNear(d, self.dialog(d), d.now(window).center())

	def test_dialogs(self):
		for window_manager in (False, "openbox", "fluxbox", "icewm"):
			for case in (self.popup_dialog, self.settings_dialog):
				with self.subTest(case.__name__,
				    window_manager=window_manager):
					case(window_manager)


def main():
	global prefix, simkernel
	prefix, simkernel = installed("fluxbox", "icewm", "dbus-daemon",
		accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
