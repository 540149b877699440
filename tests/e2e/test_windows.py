"""The installed program's windows where the desktop differs from the
one they were drawn for: a right-to-left locale with a big font, a Mixer
window that scrolls, and a window manager without a taskbar, where a
minimised dialog has no way back but the program.

Usage: test_windows.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, dbus-daemon, the accessibility bus with pyatspi, and
localedef with the sources of the he_IL locale.
"""

import os
import subprocess
import sys
import tempfile
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, find, installed

NODE = "/dev/mixer"
SETTINGS = "Tonvale - Settings"
MIXER = "Tonvale - Mixer"
# Every OSS channel, so that the Mixer window scrolls.
CHANNELS = ("vol", "bass", "treble", "synth", "pcm", "speaker", "line",
	"mic", "cd", "mix", "pcm2", "rec", "igain", "ogain", "line1", "line2",
	"line3", "dig1", "dig2", "dig3", "phin", "phout", "video", "radio",
	"monitor")
# The headphone unit, 1, cannot be set.
DEVICE = "node %s\n%sunit 0\nunit-refuse 1 EPERM\n" % (NODE, "".join(
	"channel %s 40 40\n" % name for name in CHANNELS))
SWITCHING = "[mixer]\nphoneviasysctl = 1\nphonehead = 1\nout = 0\n"
BIG_FONT = "[window]\nfont = Sans 20\n"
LOCALE = "he_IL.UTF-8"

# How long a window may take to come up: the font selection of the
# Settings window at 20 points, and the accessibility bus's look at a
# program built with the sanitizers, take seconds.
SLOW = 30.0

prefix = simkernel = locales = None


class Home(Desktop):
	"""The program on a settings file of the test's, in the environment
	the test adds."""

	def __init__(self, rc, extra_env=None, **options):
		super().__init__(prefix, simkernel, DEVICE, window_manager=True,
			**options)
		self.rc = rc
		self.extra_env = extra_env or {}

	def program_env(self, **extra):
		return super().program_env(**self.extra_env, **extra)

	def start_program(self):
		with open(os.path.join(self.home, ".tonvalerc"), "w") as rc:
			rc.write(self.rc)
		super().start_program()


class BigScreen(Home):
	"""Room for the Settings window at 20 points, which is wider than
	1024 pixels."""

	screen_size = "1600x1000x24"


def make_locale(directory):
	"""The he_IL locale, compiled into directory, which LOCPATH names:
	the system need not have it generated."""
	subprocess.run(["localedef", "-i", "he_IL", "-f", "UTF-8",
		os.path.join(directory, LOCALE)], check=True,
		capture_output=True, timeout=60)


class WindowsTest(unittest.TestCase):
	def start(self, desktop):
		self.addCleanup(desktop.stop)
		desktop.start()
		desktop.wait("poll", lambda: "2.png" in desktop.tray_pictures())
		return desktop

	def window(self, d, title):
		return d.wait(title, lambda: [window for window in
			d.titled(title) if d.viewable(window)], SLOW)[0]

	def test_right_to_left_and_big_font(self):
		"""Under he_IL GTK lays the popup out from the right, and a
		drag to the left end of a slider, where "Mute" stands, mutes
		it. At 20 points the Settings window shows every field and
		both buttons inside it."""
		d = self.start(BigScreen(BIG_FONT, {"LANG": LOCALE,
			"LC_ALL": LOCALE, "LOCPATH": locales}, accessible=True))
		d.click(d.icon)
		widgets = d.wait("popup read", lambda: find(d.widgets(),
			"slider", "Volume") and d.widgets(), SLOW)
		slider = find(widgets, "slider", "Volume")[0]
		icons = find(widgets, "icon")
		self.assertTrue(icons and all(icon.x > slider.x + slider.width
			for icon in icons), widgets)
		x, y = slider.x + slider.width // 2, slider.y + 6
		d.xdotool("mousemove", x, y, "mousedown", 2, "mousemove",
			slider.x - 40, y, "mouseup", 2)
		d.wait("Volume muted", lambda: d.simctl("get", NODE, "vol") ==
			"0 0")
		d.key("Escape")
		d.wait("popup hidden", lambda: not d.shown("no"))
		d.choose(d.icon, "Settings")
		window = d.now(self.window(d, SETTINGS)).toplevel()
		widgets = d.widgets()
		fields = [widget for widget in widgets if widget.role in (
			"text", "check box", "spin button", "push button",
			"label") and widget.width > 0]
		self.assertEqual(len(find(fields, "spin button")), 3, widgets)
		outside = [widget for widget in fields if not (
			window.contains(widget.x, widget.y) and window.contains(
			widget.x + widget.width - 1, widget.y + widget.height - 1))]
		self.assertEqual(outside, [])

	def test_scrolled_mixer_and_failed_write(self):
		"""Tab to the last channel of a Mixer window that scrolls: the
		focused slider is in sight. Then a refused headphone unit:
		the check button shows the unit the kernel kept."""
		d = self.start(Home(SWITCHING, accessible=True))
		d.choose(d.icon, "Mixer")
		window = self.window(d, MIXER)
		d.focus(window)
		d.key(*["Tab"] * (len(CHANNELS) - 1))

		def in_sight():
			"""Whether the focused slider is the last one and lies
			inside the window as the window now stands."""
			shown = d.now(window)
			focused = [widget for widget in d.widgets()
				if widget.focused()]
			return (focused and focused[0].name == CHANNELS[-1] and
				shown.contains(focused[0].x, focused[0].y) and
				shown.contains(focused[0].x + focused[0].width - 1,
				focused[0].y + focused[0].height - 1))
		d.wait("the last slider focused and in sight", in_sight, SLOW)
		d.key("Escape")
		d.wait("Mixer closed", lambda: not d.titled(MIXER))
		d.click(d.icon)
		check = d.wait("check button", lambda: find(d.widgets(),
			"check box", "Head Phones enable"), SLOW)[0]
		self.assertFalse(check.checked())
		d.click(check)
		d.wait("refused write", lambda: "sysctl hw.snd.default_unit 1 "
			"= -1 EPERM" in d.log_lines())
		d.wait("dialog", lambda: self.dialogs(d), SLOW)
		d.key("Return")
		d.wait("dialog closed", lambda: not self.dialogs(d))
		d.choose(d.icon, "View")
		check = d.wait("check button", lambda: find(d.widgets(),
			"check box", "Head Phones enable"), SLOW)[0]
		self.assertFalse(check.checked())
		self.assertEqual(d.simctl("unit"), "0")

	def dialogs(self, d, shown=True):
		"""The program's error dialogs, those shown or all of them:
		the popup goes by the program's name in lower case."""
		def titled(window):
			return d.run("xprop", "-id", str(window.id),
				"WM_NAME").strip().endswith('= "Tonvale"')
		return [window for window in d.titled("Tonvale")
			if titled(window) and (not shown or d.viewable(window))]

	def test_minimised_dialog_comes_back(self):
		"""The default unit cannot be read: each click on the icon
		fails again. A dialog minimised under a window manager
		without a taskbar is brought back by the next click, and no
		second one opens."""
		d = Home(SWITCHING)
		d.state_lines = DEVICE + "unit-fail read EIO\n"
		self.start(d)
		d.click(d.icon)
		dialog = d.wait("dialog", lambda: self.dialogs(d))[0]
		d.xdotool("windowminimize", dialog.id)
		d.wait("dialog minimised", lambda: not self.dialogs(d))
		d.click(d.icon)
		d.wait("dialog back", lambda: self.dialogs(d))
		# While the window manager frames it again, the dialog may be
		# missing from the tree for a moment.
		every = d.wait("the dialogs", lambda: [window.id for window in
			self.dialogs(d, shown=False)])
		self.assertEqual(every, [dialog.id])


def main():
	global prefix, simkernel, locales
	prefix, simkernel = installed("dbus-daemon", "localedef",
		accessible=True)
	with tempfile.TemporaryDirectory(prefix="tonvale-locale.") as locales:
		make_locale(locales)
		unittest.main()


if __name__ == "__main__":
	main()
