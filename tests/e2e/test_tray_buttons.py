"""The middle button and the wheel on the installed program's tray icon.

Usage: test_tray_buttons.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, trayer, xdotool, xwininfo,
xprop and aumix.  The volume keys take the same cases
(test_volume_keys.py).
"""

import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, installed

NODE = "/dev/mixer"
MUTE, UP, DOWN = "mute", "up", "down"
BUTTONS = {MUTE: 2, UP: 4, DOWN: 5}

# Each case starts the program with vol at a level and pcm at 40, and
# takes steps: an input (MUTE, UP or DOWN), or a level that another
# program sets, each followed by the level vol must have then.  A level
# set elsewhere reaches the program at its next poll, and the icon
# shows it only then; "aumix at once" goes on without waiting for it.
CASES = [
	("mute, and the next one restores", 30,
		[(MUTE, 0), (MUTE, 30)]),
	("a level set while muted is muted in turn", 30,
		[(MUTE, 0), ("aumix", 50), (MUTE, 0), (MUTE, 50)]),
	("up raises by 5, down lowers by 5", 30,
		[(UP, 35), (UP, 40), (DOWN, 35)]),
	("up stops at 100", 98, [(UP, 100), (UP, 100)]),
	("down stops at 0", 3, [(DOWN, 0), (DOWN, 0)]),
	("up from muted", 30, [(MUTE, 0), (UP, 5)]),
	("up steps from a level set elsewhere before the poll", 30,
		[("aumix at once", 80), (UP, 85)]),
]


class VolumeInputTest(unittest.TestCase):
	"""Runs cases with an input of each kind; press(d, action) gives
	one."""

	prefix = simkernel = None

	def level(self, d):
		"""vol as "left right", for a level written to both sides."""
		return d.simctl("get", NODE, "vol")

	def settled_level(self, d):
		"""The level once the program has handled every input sent
		so far: X delivers a client's events in order, so once the
		popup that a left click shows is there, the inputs before it
		have been handled.  The popup covers the icon, which is why
		this is the last step of a case."""
		d.click(d.icon)
		d.wait("popup", lambda: d.shown("no"))
		return self.level(d)

	def set_elsewhere(self, d, level, wait=True):
		"""Another program sets vol, and the user goes on once the
		icon has been redrawn for it, or at once."""
		seen = len(d.log_lines())
		d.under_simkernel("aumix", "-d", NODE, "-v", str(level))
		if wait:
			d.wait("icon redrawn", lambda: d.tray_pictures(
				d.log_lines()[seen:]), timeout=2)

	def start(self, start, desktop=Desktop):
		d = desktop(self.prefix, self.simkernel, "node %s\n"
			"channel vol %d %d\nchannel pcm 40 40\n" % (NODE,
			start, start))
		self.addCleanup(d.stop)
		d.start()
		d.wait("poll", lambda: "2.png" in d.tray_pictures())
		return d

	def walk(self, d, steps):
		"""Takes the steps, and returns the level vol has after the
		last one."""
		for action, level in steps:
			if action.startswith("aumix"):
				self.set_elsewhere(d, level,
					action == "aumix")
			else:
				self.press(d, action)
			want = "%d %d" % (level, level)
			d.wait("vol at %s after %s" % (want, action),
				lambda: self.level(d) == want)
		return want

	def take_steps(self, d, steps):
		want = self.walk(d, steps)
		self.assertEqual(self.settled_level(d), want)
		self.assertEqual(d.simctl("get", NODE, "pcm"), "40 40")

	def run_cases(self, cases, before=None):
		"""Each case on a desktop of its own; before(d) runs once
		the program is up."""
		for name, start, steps in cases:
			with self.subTest(name):
				d = self.start(start)
				if before is not None:
					before(d)
				self.take_steps(d, steps)
				d.stop()


class TrayButtonsTest(VolumeInputTest):
	def press(self, d, action):
		d.click(d.icon, BUTTONS[action])

	def test_buttons(self):
		self.run_cases(CASES)

	def test_wheel_with_the_popup_shown(self):
		"""The shown popup holds the pointer, as a menu does; the
		wheel on the icon still steps the volume and leaves the
		popup shown."""
		d = self.start(30)
		d.click(d.icon)
		popup = d.wait("popup", lambda: d.shown("no"))
		d.click(d.icon, BUTTONS[UP])
		d.wait("vol at 35", lambda: self.level(d) == "35 35")
		self.assertEqual([w.id for w in d.shown("no")],
			[w.id for w in popup])


def main(*tools):
	VolumeInputTest.prefix, VolumeInputTest.simkernel = installed(
		"aumix", *tools)
	unittest.main()


if __name__ == "__main__":
	main()
