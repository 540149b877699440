"""Renders the pictures the README shows: the tray with the popup open, the
level display, the Mixer window and the Settings window, and the popup and
the level display again under a dark theme, from the staged program (make test or make run stages it) on the
end-to-end tests' desktop, with openbox and a tray dressed for the
occasion.

Usage: python3 tools/screenshots.py [BUILD_DIR]

Besides what the end-to-end tests need, it needs ImageMagick's import,
xsetroot and the Clearlooks and Adwaita-dark themes; sh tools/deps.sh
screenshots installs them.
"""

import os
import sys
import time

# The desktop comes from the end-to-end tests in the source tree, which
# this leaves as it found it.
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from desktop import Desktop, missing_tools

THEME = "/usr/share/themes/Clearlooks/gtk-2.0/gtkrc"
DARK_THEME = "/usr/share/themes/Adwaita-dark/gtk-2.0/gtkrc"
BACKGROUND = "#4c566a"
RC = """[mixer]
phoneviasysctl = 1
phonehead = 1
out = 0
"""
DEVICE = """unit 0
node /dev/mixer
channel vol 65 65
channel bass 50 50
channel pcm 80 80
channel line 40 40
channel mic 20 20
channel cd 55 55
"""
# The corner of the screen that holds the tray and the popup below it.
POPUP_CROP = "440x250+584+0"
# The same corner with the level display below the tray.
OSD_CROP = "320x110+704+0"
MIXER = "Tonvale - Mixer"
SETTINGS = "Tonvale - Settings"


class Stage(Desktop):
	"""A smaller screen in one theme, and a dark tray over a plain
	background, which the tray takes up as it starts."""

	screen_size = "1024x600x24"
	tray_look = ("--height", "26", "--tint", "0x2e3440",
		"--transparent", "true", "--alpha", "0")
	theme = THEME

	def env(self, **extra):
		return super().env(GTK2_RC_FILES=self.theme, **extra)

	def start_tray(self):
		self.run("xsetroot", "-solid", BACKGROUND, check=True)
		super().start_tray()

	def start_program(self):
		with open(os.path.join(self.home, ".tonvalerc"), "w") as rc:
			rc.write(RC)
		super().start_program()


def take_window(d, item, title, picture):
	"""Opens a window from the menu and takes it with its frame, once
	it has had a second to draw."""
	d.choose(d.icon, item)
	window = d.wait(title, lambda: [window for window in d.titled(title)
		if d.viewable(window)])[0]
	time.sleep(1)
	d.run("import", "-frame", "-window", str(window.id), picture,
		check=True)


class DarkStage(Stage):
	theme = DARK_THEME


def take_popup(d, picture):
	# The tray may lay the icon out again shortly after showing it.
	time.sleep(1.5)
	d.click(d.icon)
	# Off the icon, so that its tooltip does not cover the popup.
	d.xdotool("mousemove", 100, 400)
	time.sleep(1)
	d.run("import", "-window", "root", "-crop", POPUP_CROP, picture,
		check=True)
	d.click(d.icon)


def take_osd(d, picture):
	"""The level display after a press of the raise key, while the
	pointer is elsewhere."""
	d.xdotool("mousemove", 100, 400)
	d.key("XF86AudioRaiseVolume")
	d.wait("level display", d.osd)
	time.sleep(0.5)
	d.run("import", "-window", "root", "-crop", OSD_CROP, picture,
		check=True)
	d.wait("level display gone", lambda: not d.osd())


def take_all(d, out):
	take_popup(d, os.path.join(out, "popup.png"))
	time.sleep(0.5)
	take_osd(d, os.path.join(out, "osd.png"))
	take_window(d, "Mixer", MIXER, os.path.join(out, "mixer.png"))
	# Closed, so that it does not cover the next one.
	d.run("wmctrl", "-c", MIXER, check=True)
	d.wait(MIXER + " gone", lambda: not d.titled(MIXER))
	take_window(d, "Settings", SETTINGS,
		os.path.join(out, "settings.png"))


def take_dark(d, out):
	take_popup(d, os.path.join(out, "popup-dark.png"))
	time.sleep(0.5)
	take_osd(d, os.path.join(out, "osd-dark.png"))


def main():
	if len(sys.argv) > 2:
		sys.exit("usage: screenshots.py [BUILD_DIR]")
	build = os.path.abspath(sys.argv[1] if len(sys.argv) == 2 else
		os.path.join(ROOT, "build"))
	missing = missing_tools("import", "xsetroot", "wmctrl")
	missing += [theme for theme in (THEME, DARK_THEME)
		if not os.path.exists(theme)]
	if missing:
		sys.exit("screenshots.py: missing %s (from sh tools/deps.sh "
			"screenshots)" % " ".join(missing))
	out = os.path.normpath(os.path.join(ROOT, "docs"))
	os.makedirs(out, exist_ok=True)
	for stage, take in ((Stage, take_all), (DarkStage, take_dark)):
		d = stage(os.path.join(build, "stage"),
			os.path.join(build, "tests", "simkernel"), DEVICE,
			window_manager=True)
		try:
			d.start()
			take(d, out)
		finally:
			d.stop()
	print("wrote %s/popup.png %s/osd.png %s/mixer.png %s/settings.png "
		"%s/popup-dark.png %s/osd-dark.png" % ((out,) * 6))


main()
