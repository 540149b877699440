"""The installed program's windows as a screen reader reads them through
the accessibility bus, and used from the keyboard alone.

Usage: test_accessible.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, dbus-daemon and the accessibility bus with pyatspi.

The program starts with headphone switching on, so that the popup shows
its check button.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, find, installed

NODE = "/dev/mixer"
CHANNELS = ("vol", "pcm", "line", "mic")
DEVICE = "node %s\n%sunit 0\n" % (NODE, "".join("channel %s 40 40\n" %
	name for name in CHANNELS))
RC = "[mixer]\nphoneviasysctl = 1\n"
MIXER, SETTINGS = "Tonvale - Mixer", "Tonvale - Settings"

# The roles of what a user works: each is to be read with a name of its
# own or a label's.
CONTROLS = ("slider", "check box", "spin button", "text", "push button",
	"page tab")

# Each window's controls as Tab reaches them, from the one that has the
# focus when the window comes up: role, name and the labels it is read
# with.
SLIDERS = [("slider", "Volume", []), ("slider", "Master", []),
	("check box", "Head Phones enable", [])]
CHANNEL_SLIDERS = [("slider", name, []) for name in CHANNELS]
FIELDS = [("page tab", "General", []),
	("text", "", ["Mixer device: "]),
	("check box", "", ["Head Phone via sysctl: "]),
	("spin button", "", ["Front Panel unit: "]),
	("spin button", "", ["Head Phone Unit: "]),
	("spin button", "", ["Sound out Unit: "]),
	("push button", "Save", []),
	("push button", "Close", [])]
WINDOWS = [("popup", None, "Tonvale", SLIDERS),
	("Mixer", MIXER, MIXER, CHANNEL_SLIDERS),
	("Settings", SETTINGS, SETTINGS, FIELDS)]

# What Save writes once the keyboard has unticked "Head Phone via sysctl"
# and raised the Head Phone Unit to 1 and the Sound out Unit to 2.
SAVED = ("[general]\ndevice = /dev/mixer\n\n[mixer]\nphonehead = 1\n"
	"phoneviasysctl = 0\nout = 2\n\n[window]\npixel = 0\nred = 65535\n"
	"green = 65535\nblue = 65535\nfont = Sans 8\n")

prefix = simkernel = None


class Switching(Desktop):
	"""The program on a settings file that turns headphone switching
	on."""

	def start_program(self):
		with open(os.path.join(self.home, ".tonvalerc"), "w") as rc:
			rc.write(RC)
		super().start_program()


def read(widget):
	return (widget.role, widget.name, widget.labels)


class AccessibleTest(unittest.TestCase):
	def setUp(self):
		d = self.d = Switching(prefix, simkernel, DEVICE,
			window_manager=True, accessible=True)
		self.addCleanup(d.stop)
		d.start()
		d.wait("poll", lambda: "2.png" in d.tray_pictures())

	def open(self, item, title):
		"""Opens the popup (item "popup") or a window from the menu,
		and returns its X window, which has the keyboard: the popup
		holds it, a window gets it from a click on its border."""
		d = self.d
		if item == "popup":
			d.click(d.icon)
			return d.wait("popup", d.popup)
		d.choose(d.icon, item)
		window = d.wait(title, lambda: [window for window in
			d.titled(title) if d.viewable(window)])[0]
		d.focus(window)
		return window

	def gone(self, title):
		"""Whether the popup (title None) is hidden, or the window of
		that title destroyed."""
		if title is None:
			return self.d.popup() is None
		return not self.d.titled(title)

	def focus_on(self, control):
		"""Waits until the control, as read, has the focus, and
		returns the widgets then shown."""
		focused = []

		def look():
			widgets = self.d.widgets()
			focused[:] = [read(widget) for widget in widgets
				if widget.focused()]
			return widgets if focused == [control] else None
		try:
			return self.d.wait("focus on %r" % (control,), look)
		except AssertionError as error:
			raise AssertionError("%s\n--- focus on: %r" % (error,
				focused)) from None

	def tab_to(self, control):
		self.d.key("Tab")
		return self.focus_on(control)

	def rcfile(self):
		with open(os.path.join(self.d.home, ".tonvalerc")) as rc:
			return rc.read()

	def level(self, channel):
		return self.d.simctl("get", NODE, channel)

	def test_each_control_read_and_reached_by_tab(self):
		d = self.d
		for item, title, name, controls in WINDOWS:
			with self.subTest(item):
				window = self.open(item, title)
				if item == "popup":
					self.assertEqual(window.size(), (280, 200))
					self.assertUntitled(window)
				widgets = self.focus_on(controls[0])
				frame = find(widgets, "frame", name)
				self.assertEqual(len(frame), 1, widgets)
				unread = [widget for widget in widgets
					if widget.role in CONTROLS and
					widget.inside(frame[0]) and
					not widget.name and not widget.labels]
				self.assertEqual(unread, [])
				for control in controls[1:] + controls[:1]:
					self.tab_to(control)
				d.key("Escape")
				d.wait("%s closed" % item,
					lambda: self.gone(title))

	def assertUntitled(self, window):
		"""The window manager is told the program's name, as for any
		window without a title, never the name read out."""
		names = self.d.run("xprop", "-id", str(window.id), "WM_NAME",
			"_NET_WM_NAME")
		self.assertEqual(names, 'WM_NAME(STRING) = "tonvale"\n'
			'_NET_WM_NAME(UTF8_STRING) = "tonvale"\n')

	def test_arrows_move_the_focused_slider(self):
		d = self.d
		self.open("popup", None)
		self.focus_on(SLIDERS[0])
		self.tab_to(SLIDERS[1])
		d.key("Left")
		d.wait("Master lowered", lambda: self.level("pcm") == "39 39")
		d.key("Escape")
		d.wait("popup hidden", lambda: self.gone(None))
		self.open("Mixer", MIXER)
		self.focus_on(CHANNEL_SLIDERS[0])
		self.tab_to(CHANNEL_SLIDERS[1])
		self.tab_to(CHANNEL_SLIDERS[2])
		d.key("Up")
		d.wait("line raised", lambda: self.level("line") == "41 41")
		self.assertEqual([self.level(name) for name in CHANNELS],
			["40 40", "39 39", "41 41", "40 40"])

	def test_settings_saved_from_the_keyboard(self):
		"""Return in a field presses no button: once the focus has
		moved on from it, the file is as it was."""
		d = self.d
		self.open("Settings", SETTINGS)
		self.focus_on(FIELDS[0])
		self.tab_to(FIELDS[1])
		d.key("Return")
		widgets = self.tab_to(FIELDS[2])
		self.assertEqual(self.rcfile(), RC)
		self.assertTrue(find(widgets, "check box")[0].checked())
		d.key("space")
		d.wait("Head Phone via sysctl unticked", lambda: not find(
			d.widgets(), "check box")[0].checked())
		self.tab_to(FIELDS[3])
		self.tab_to(FIELDS[4])
		d.key("Up")
		self.tab_to(FIELDS[5])
		d.key("Up", "Up", "Return")
		self.tab_to(FIELDS[6])
		self.assertEqual(self.rcfile(), RC)
		d.key("Return")
		d.wait("saved settings", lambda: self.rcfile() == SAVED)
		self.tab_to(FIELDS[7])
		d.key("space")
		d.wait("Settings closed", lambda: self.gone(SETTINGS))
		self.assertIsNone(d.program.poll(), d.output("program"))


def main():
	global prefix, simkernel
	prefix, simkernel = installed("dbus-daemon", accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
