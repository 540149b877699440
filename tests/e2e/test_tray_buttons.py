"""The middle button and the wheel on the installed program's tray icon.

Usage: test_tray_buttons.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, trayer, xdotool, xwininfo,
xprop and aumix.
"""

import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, installed

NODE = "/dev/mixer"
MIDDLE, UP, DOWN = 2, 4, 5

# Each case starts the program with vol at a level and pcm at 40, and
# takes steps: a button clicked on the icon, or a level that another
# program sets, each followed by the level vol must have then.  A level
# set elsewhere reaches the program at its next poll, and the icon
# shows it only then.
CASES = [
	("middle click mutes, the next one restores", 30,
		[(MIDDLE, 0), (MIDDLE, 30)]),
	("a level set while muted is muted in turn", 30,
		[(MIDDLE, 0), ("aumix", 50), (MIDDLE, 0), (MIDDLE, 50)]),
	("wheel up raises by 5, down lowers by 5", 30,
		[(UP, 35), (UP, 40), (DOWN, 35)]),
	("wheel up stops at 100", 98, [(UP, 100), (UP, 100)]),
	("wheel down stops at 0", 3, [(DOWN, 0), (DOWN, 0)]),
	("wheel up from muted", 30, [(MIDDLE, 0), (UP, 5)]),
]

prefix = simkernel = None


class TrayButtonsTest(unittest.TestCase):
	def level(self, d):
		"""vol as "left right", for a level written to both sides."""
		return d.simctl("get", NODE, "vol")

	def settled_level(self, d):
		"""The level once the program has handled every click sent
		so far: X delivers a client's events in order, so once the
		popup that a left click shows is there, the clicks before it
		have been handled.  The popup covers the icon, which is why
		this is the last step of a case."""
		d.click(d.icon)
		d.wait("popup", lambda: d.shown("no"))
		return self.level(d)

	def set_elsewhere(self, d, level):
		"""Another program sets vol, and the user clicks once the icon
		has been redrawn for it."""
		seen = len(d.log_lines())
		d.under_simkernel("aumix", "-d", NODE, "-v", str(level))
		d.wait("icon redrawn", lambda: d.tray_pictures(
			d.log_lines()[seen:]), timeout=2)

	def run_case(self, start, steps):
		d = Desktop(prefix, simkernel, "node %s\nchannel vol %d %d\n"
			"channel pcm 40 40\n" % (NODE, start, start))
		self.addCleanup(d.stop)
		d.start()
		# The wheel moves the slider from where the poll set it.
		d.wait("poll", lambda: "2.png" in d.tray_pictures())
		for action, level in steps:
			if action == "aumix":
				self.set_elsewhere(d, level)
			else:
				d.click(d.icon, action)
			want = "%d %d" % (level, level)
			d.wait("vol at %s after %s" % (want, action),
				lambda: self.level(d) == want)
		self.assertEqual(self.settled_level(d), want)
		self.assertEqual(d.simctl("get", NODE, "pcm"), "40 40")
		d.stop()

	def test_buttons(self):
		for name, start, steps in CASES:
			with self.subTest(name):
				self.run_case(start, steps)


def main():
	global prefix, simkernel
	prefix, simkernel = installed("aumix")
	unittest.main()


if __name__ == "__main__":
	main()
