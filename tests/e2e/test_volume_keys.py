"""The keyboard's volume keys in the installed program, wherever the
pointer and the focus are.

Usage: test_volume_keys.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, trayer, xdotool, xwininfo,
xprop, xset, xbindkeys and aumix.  Xvfb's keymap has the three keys.
"""

import re
import sys

sys.dont_write_bytecode = True
from desktop import Desktop, wait_for
from test_tray_buttons import CASES, DOWN, MUTE, UP, VolumeInputTest, \
	main

KEYS = {MUTE: "XF86AudioMute", UP: "XF86AudioRaiseVolume",
	DOWN: "XF86AudioLowerVolume"}

# Between them these press each key.
EACH_KEY = [case for case in CASES if case[0] in (
	"mute, and the next one restores",
	"up raises by 5, down lowers by 5")]


def num_lock(d):
	return re.search(r"Num Lock: +(on|off)", d.run("xset", "q")).group(1)


def turn_num_lock_on(d):
	d.key("Num_Lock")
	wait_for("NumLock on", lambda: num_lock(d) == "on")


class KeyHolder(Desktop):
	"""A desktop where xbindkeys, as a user's own key daemon would,
	holds the raise key before the program starts, and logs each press
	of it in the file "raised"."""

	def start_program(self):
		self.raised = self.path("raised")
		with open(self.path("xbindkeys.rc"), "w") as rc:
			rc.write('"echo >> %s"\n  %s\n' % (self.raised,
				KEYS[UP]))
		self.spawn("xbindkeys", ["xbindkeys", "-n", "-f",
			self.path("xbindkeys.rc")], self.env())
		# Its grab is in place once a press reaches it.
		self.wait("xbindkeys", lambda: self.key(KEYS[UP]) or
			self.presses())
		super().start_program()

	def presses(self):
		try:
			with open(self.raised) as raised:
				return len(raised.readlines())
		except FileNotFoundError:
			return 0


class VolumeKeysTest(VolumeInputTest):
	def press(self, d, action):
		d.key(KEYS[action])

	def test_keys(self):
		self.run_cases(CASES)

	def test_keys_with_num_lock_on(self):
		self.run_cases(EACH_KEY, turn_num_lock_on)

	def test_all_three_keys_taken_without_a_word(self):
		d = self.start(30)
		self.take_steps(d, [(UP, 35)])
		self.assertEqual(d.output("program"), "")

	def test_keys_while_the_popup_holds_the_keyboard(self):
		d = self.start(30)
		d.click(d.icon)
		d.wait("popup", lambda: d.shown("no"))
		self.walk(d, [(UP, 35), (MUTE, 0), (MUTE, 35), (DOWN, 30)])

	def test_key_held_elsewhere_is_left_to_its_holder(self):
		d = self.start(30, KeyHolder)
		self.assertEqual(d.output("program"),
			"tonvale: cannot grab XF86AudioRaiseVolume\n")
		held = d.presses()
		self.press(d, UP)
		d.wait("the holder's press", lambda: d.presses() > held)
		# Had the program seen it too, vol would be 35 before the step.
		self.take_steps(d, [(DOWN, 25), (MUTE, 0), (MUTE, 25)])
		# The popup is up and holds the keyboard, so the raise key comes
		# to the program now; it still leaves it alone, and the mute
		# restores 25, not 30.
		self.walk(d, [(UP, 25), (MUTE, 0), (MUTE, 25)])


if __name__ == "__main__":
	main("xset", "xbindkeys")
