"""A whole session of the installed program, step by step as a user
goes through it, under a window manager.

Usage: test_session.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, wmctrl, aumix, dbus-daemon and the accessibility bus
with pyatspi, through which the test reads the widgets.

The session ends the program once and starts it again on the settings
it saved; the default unit refuses the headphone unit, so that ticking
"Head Phones enable" afterwards brings the error dialog.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, beside, find, installed

NODE = "/dev/mixer"
DEVICE = ("node %s\nchannel vol 30 30\nchannel pcm 40 40\nchannel line "
	"50 50\nunit 0\nunit-refuse 0 EINVAL\n" % NODE)
MIXER, SETTINGS = "Tonvale - Mixer", "Tonvale - Settings"
VIA_SYSCTL, OUT_UNIT = "Head Phone via sysctl: ", "Sound out Unit: "
# What Save writes once "Head Phone via sysctl" is ticked and the Sound
# out Unit is 2, the rest being the defaults.
SAVED = ("[general]\ndevice = /dev/mixer\n\n[mixer]\nphonehead = 0\n"
	"phoneviasysctl = 1\nout = 2\n\n[window]\npixel = 0\nred = 65535\n"
	"green = 65535\nblue = 65535\nfont = Sans 8\n")
REFUSED = "Sysctl hw.snd.default_unit: Invalid argument"

prefix = simkernel = None


class SessionTest(unittest.TestCase):
	def level(self, channel):
		return self.d.simctl("get", NODE, channel)

	def rcfile(self):
		"""The settings file's text; None while there is none."""
		path = os.path.join(self.d.home, ".tonvalerc")
		try:
			with open(path) as rc:
				return rc.read()
		except FileNotFoundError:
			return None

	def toggle_popup(self, shown):
		"""A left click on the icon, and the popup as it then is."""
		d = self.d
		d.click(d.icon)
		if shown:
			return d.wait("popup shown", d.popup)
		d.popup_hidden("a click")
		return None

	def window(self, title):
		d = self.d
		return d.wait(title, lambda: [window for window in
			d.titled(title) if d.viewable(window)])[0]

	def volume(self, widgets):
		"""The value of the popup's "Volume" slider, if it is shown."""
		for frame in find(widgets, "panel", "Volume"):
			for slider in find(widgets, "slider", inside=frame):
				return slider.value
		return None

	def channel_frames(self, widgets):
		"""The names of the Mixer window's frames that hold a slider,
		top down."""
		frames = [frame for window in find(widgets, "frame", MIXER)
			for frame in find(widgets, "panel", inside=window)
			if frame.name and find(widgets, "slider", inside=frame)]
		return [frame.name for frame in sorted(frames,
			key=lambda frame: frame.y)]

	def settings_changed(self, widgets):
		check = beside(widgets, VIA_SYSCTL, "check box")
		spin = beside(widgets, OUT_UNIT, "spin button")
		return (check is not None and check.checked() and
			spin is not None and spin.value == 2)

	def close(self, title):
		"""Closes a window through the window manager, which
		destroys it."""
		d = self.d
		d.run("wmctrl", "-c", title, check=True)
		d.wait(title + " gone", lambda: not d.titled(title))
		self.assertIsNone(d.program.poll(), d.output("program"))

	def exit_from_menu(self):
		d = self.d
		d.choose(d.icon, "Exit")
		d.wait("exit", lambda: d.program.poll() is not None)
		self.assertEqual(d.program.returncode, 0, d.output("program"))

	def first_start(self):
		d = self.d
		d.wait("settings file", lambda: self.rcfile() is not None)
		self.assertEqual(self.rcfile(), "")
		self.assertEqual(d.wait("tray picture", d.tray_pictures)[0],
			"1.png")
		# The poll has set the sliders once it shows the medium
		# picture.
		d.wait("poll", lambda: "2.png" in d.tray_pictures())

	def popup_and_levels(self):
		d = self.d
		self.toggle_popup(True)
		self.toggle_popup(False)
		# The popup holds the keyboard: openbox gives a menu-like
		# window no focus of its own.
		self.toggle_popup(True)
		d.key("Right")
		d.wait("vol written", lambda: self.level("vol") == "31 31")
		seen = len(d.log_lines())
		d.under_simkernel("aumix", "-d", NODE, "-v", "80", "-w", "80")
		d.wait("loud picture", lambda: "3.png" in d.tray_pictures(
			d.log_lines()[seen:]), timeout=2)
		d.widgets_once("Volume slider at 80",
			lambda widgets: self.volume(widgets) == 80)
		self.toggle_popup(False)

	def mixer_window(self):
		d = self.d
		d.choose(d.icon, "Mixer")
		self.window(MIXER)
		self.close(MIXER)
		d.choose(d.icon, "Mixer")
		self.window(MIXER)
		# A frame per channel, in device order.
		widgets = d.widgets_once("Mixer channels", lambda widgets:
			len(self.channel_frames(widgets)) == 3)
		self.assertEqual(self.channel_frames(widgets),
			["vol", "pcm", "line"])
		self.close(MIXER)

	def settings_window(self):
		d = self.d
		d.choose(d.icon, "Settings")
		self.window(SETTINGS)
		widgets = d.widgets_once("Settings", lambda widgets: find(
			widgets, "push button", "Save"))
		d.click(beside(widgets, VIA_SYSCTL, "check box"))
		d.click(beside(widgets, OUT_UNIT, "spin button"))
		d.key("Up", "Up")
		d.widgets_once("changed settings", self.settings_changed)
		d.click(find(widgets, "push button", "Save")[0])
		d.wait("saved settings", lambda: self.rcfile() == SAVED)
		d.wait("Sound out Unit as default unit",
			lambda: d.simctl("unit") == "2")
		self.close(SETTINGS)

	def headphones_refused(self):
		d = self.d
		popup = self.toggle_popup(True)
		self.assertEqual(popup.size(), (280, 200))
		widgets = d.widgets_once("headphone button",
			lambda widgets: find(widgets, "check box",
			"Head Phones enable"))
		check = find(widgets, "check box", "Head Phones enable")[0]
		self.assertFalse(check.checked())
		d.click(check)
		widgets = d.widgets_once("error dialog",
			lambda widgets: find(widgets, "alert"))
		alert = find(widgets, "alert")[0]
		self.assertEqual([label.text for label in find(widgets,
			"label", inside=alert)], [REFUSED])
		dialog = d.wait("dialog window", lambda: [window for window in
			d.shown("no") if window.id != popup.id])[0]
		self.assertIn(REFUSED + "\n", d.output("program"))
		self.assertEqual(d.simctl("unit"), "2")
		d.click(find(widgets, "push button", "Close", inside=alert)[0])
		d.wait("dialog gone", lambda: not d.viewable(dialog) and
			not find(d.widgets(), "alert"))

	def test_session(self):
		self.d = Desktop(prefix, simkernel, DEVICE, window_manager=True,
			accessible=True)
		self.addCleanup(self.d.stop)
		self.d.start()
		self.first_start()
		self.popup_and_levels()
		self.mixer_window()
		self.settings_window()
		self.exit_from_menu()
		self.d.start_program()
		self.headphones_refused()
		self.exit_from_menu()


def main():
	global prefix, simkernel
	prefix, simkernel = installed("wmctrl", "aumix", "dbus-daemon",
		accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
