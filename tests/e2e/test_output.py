"""The menu's Output item in the installed program on a desktop: a unit
chosen there becomes hw.snd.default_unit and the popup's check button
follows; a unit the kernel refuses brings the error dialog.

Usage: test_output.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, dbus-daemon and the accessibility bus with pyatspi.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, find, installed

# Speakers on unit 0, headphones on unit 1, a microphone on unit 2 that
# the menu leaves out.
UNITS = ("node /dev/mixer0\npcm play/rec Speakers\n"
	"node /dev/mixer1\npcm play Headphones\n"
	"node /dev/mixer2\npcm rec Microphone\n")
DEVICE = ("node /dev/mixer\nchannel vol 30 30\nchannel pcm 40 40\n"
	"unit 0\n" + UNITS)
SWITCHING = "[mixer]\nphoneviasysctl = 1\nphonehead = 1\nout = 0\n"
# The menu as the keyboard reaches it, with the Output item.
MENU = ("View", "Mixer", "Output", "Settings", "Exit")
REFUSED = "Sysctl hw.snd.default_unit: Invalid argument"

prefix = simkernel = None


class OutputTest(unittest.TestCase):
	def choose_output(self, position):
		"""Opens the menu by a right click and picks, by the keyboard,
		the Output item and in its submenu the item at position, the
		first being 0.  The submenu is a second menu window."""
		d = self.d
		d.click(d.icon, 3)
		d.wait("menu", lambda: d.shown("yes"))
		d.key(*["Down"] * (MENU.index("Output") + 1), "Right")
		d.wait("Output submenu", lambda: len(d.shown("yes")) == 2)
		d.key(*["Down"] * position, "Return")

	def headphones_shown(self, on):
		d = self.d
		d.click(d.icon)
		widgets = d.widgets_once("headphone button",
			lambda widgets: find(widgets, "check box",
			"Head Phones enable"))
		self.assertEqual(find(widgets, "check box",
			"Head Phones enable")[0].checked(), on)
		d.click(d.icon)
		d.wait("popup hidden", lambda: not d.shown("no"))

	def refuse(self, unit):
		"""From now on the kernel refuses the unit."""
		with open(self.d.state) as state:
			text = state.read()
		with open(self.d.state + ".new", "w") as state:
			state.write(text + "unit-refuse %d EINVAL\n" % unit)
		os.rename(self.d.state + ".new", self.d.state)

	def test_output(self):
		self.d = d = Desktop(prefix, simkernel, DEVICE,
			window_manager=True, accessible=True)
		self.addCleanup(d.stop)
		d.start()
		d.choose(d.icon, "Exit", MENU)
		d.wait("exit", lambda: d.program.poll() is not None)
		with open(os.path.join(d.home, ".tonvalerc"), "w") as rc:
			rc.write(SWITCHING)
		d.start_program()
		self.headphones_shown(False)

		self.choose_output(1)
		d.wait("headphone unit", lambda: d.simctl("unit") == "1")
		self.headphones_shown(True)

		self.refuse(0)
		self.choose_output(0)
		widgets = d.widgets_once("error dialog",
			lambda widgets: find(widgets, "alert"))
		alert = find(widgets, "alert")[0]
		self.assertEqual([label.text for label in find(widgets,
			"label", inside=alert)], [REFUSED])
		self.assertIn(REFUSED + "\n", d.output("program"))
		self.assertEqual(d.simctl("unit"), "1")
		d.click(find(widgets, "push button", "Close", inside=alert)[0])
		d.wait("dialog gone", lambda: not find(d.widgets(), "alert"))
		self.headphones_shown(True)


def main():
	global prefix, simkernel
	prefix, simkernel = installed("dbus-daemon", accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
