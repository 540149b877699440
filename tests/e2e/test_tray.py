"""The installed program in a real notification area, driven as a user
drives it.

Usage: test_tray.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix (the program is PREFIX/bin/tonvale and its
pictures are under PREFIX/share/tonvale/icons/tray/), SIMKERNEL_DIR the
directory holding libsimkernel.so and simctl.  Needs Xvfb, openbox,
trayer, xdotool, xwininfo, xprop and aumix.

The popup holds the pointer and the keyboard while it is shown, as a
menu does, with or without a window manager; test_desktops.py tries it
under several.
"""

import os
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, installed

NODE = "/dev/mixer"
# Medium levels: neither the picture the icon starts with nor the
# loudest one.
DEVICE = "node %s\nchannel vol 30 30\nchannel pcm 40 40\n" % NODE

# The files a font can be loaded from, mapped once text is laid out in it.
FONT_FILES = (".ttf", ".ttc", ".otf", ".pfb", ".pcf", ".pcf.gz")

prefix = simkernel = None


class TrayTest(unittest.TestCase):
	def start(self, window_manager=False):
		self.desktop = Desktop(prefix, simkernel, DEVICE,
			window_manager)
		self.addCleanup(self.desktop.stop)
		self.desktop.start()
		self.icon = self.desktop.icon
		return self.desktop

	def level(self, channel):
		return self.desktop.simctl("get", NODE, channel)

	def wait_for_poll(self):
		"""Once the poll has drawn the medium picture, it has also set
		the sliders to the device's levels."""
		self.desktop.wait("poll",
			lambda: "2.png" in self.desktop.tray_pictures())

	def open_popup(self):
		d = self.desktop
		self.assertEqual(d.shown("no"), [], "popup before a click")
		d.click(self.icon)
		popups = d.wait("popup", lambda: d.shown("no"))
		self.assertEqual(len(popups), 1, popups)
		return popups[0]

	def open_focused_popup(self):
		"""The popup, with the pointer on it."""
		popup = self.open_popup()
		self.desktop.xdotool("mousemove", *popup.center())
		return popup

	def fonts_mapped(self):
		with open("/proc/%d/maps" % self.desktop.program.pid) as maps:
			return {line.split()[-1] for line in maps
				if line.rstrip().endswith(FONT_FILES)}

	def test_no_font_is_loaded_until_a_window_shows(self):
		"""Idle in the tray, with its sliders set by the poll, the
		program has laid out no text, so it has loaded no font; the
		popup's first show loads the font it is drawn in."""
		d = self.start()
		self.wait_for_poll()
		self.assertEqual(self.fonts_mapped(), set())
		self.open_popup()
		d.wait("a font loaded", self.fonts_mapped)

	def test_icon_embeds_showing_muted_picture_first(self):
		d = self.start()
		shown = d.wait("tray picture", d.tray_pictures)
		self.assertEqual(shown[0], "1.png")

	def test_left_clicks_toggle_undecorated_popup_at_pointer(self):
		d = self.start(window_manager=True)
		popup = self.open_popup()
		self.assertEqual(popup.size(), (280, 150))
		# At the pointer, just below the tray at the top.
		icon = d.now(self.icon)
		self.assertTrue(popup.x <= icon.center()[0] < popup.x +
			popup.width and icon.y + icon.height <= popup.y <= 24,
			"popup %r away from the pointer" % popup)
		frame = popup.toplevel()
		self.assertEqual((frame.x, frame.y, frame.size()),
			(popup.x, popup.y, popup.size()), "popup decorated")
		d.click(self.icon)
		d.wait("popup hidden", lambda: not d.viewable(popup))

	def test_popup_hides_on_a_click_not_when_the_pointer_leaves(self):
		d = self.start()
		self.wait_for_poll()
		popup = self.open_focused_popup()
		away = (popup.center()[0], popup.y + popup.height * 3 // 2)
		d.xdotool("mousemove", *away)
		d.key("Right")
		d.wait("vol written", lambda: self.level("vol") == "31 31")
		self.assertTrue(d.viewable(popup))
		d.xdotool("click", 1)
		d.wait("popup hidden", lambda: not d.viewable(popup))

	def test_keyboard_moves_volume_slider(self):
		d = self.start()
		self.wait_for_poll()
		self.open_focused_popup()
		# Steps and pages: the up keys raise the level, as the right
		# key does.
		for key, level in [("Right", "31 31"), ("Up", "32 32"),
		    ("Prior", "42 42"), ("Down", "41 41"), ("Next", "31 31")]:
			d.key(key)
			d.wait("vol written after " + key,
				lambda: self.level("vol") == level)
		self.assertEqual(self.level("pcm"), "40 40")

	def test_levels_set_elsewhere_reach_picture_and_slider(self):
		d = self.start()
		self.wait_for_poll()
		self.open_focused_popup()
		seen = len(d.log_lines())
		d.under_simkernel("aumix", "-d", NODE, "-v", "80", "-w", "80")
		d.wait("loud picture", lambda: "3.png" in d.tray_pictures(
			d.log_lines()[seen:]), timeout=2)
		# The slider moves on from where the other program left it.
		d.key("Right")
		d.wait("vol written", lambda: self.level("vol") == "81 81")

	def test_balance_set_elsewhere_is_shown_and_kept(self):
		d = self.start()
		self.wait_for_poll()
		writes = lambda lines: [line for line in lines if "WRITE" in line]
		self.assertEqual(writes(d.log_lines()), [], "start-up wrote")
		# Another mixer loads its saved settings, the two sides apart.
		rc = os.path.join(d.home, "aumixrc")
		with open(rc, "w") as f:
			f.write("vol:80:60:P\npcm:70:70:P\n")
		d.under_simkernel("aumix", "-d", NODE, "-f", rc, "-L")
		d.wait("loud picture", lambda: "3.png" in d.tray_pictures(),
			timeout=2)
		# Two more ticks: nothing that the program read goes back.
		seen = len(d.log_lines())
		d.wait("two ticks", lambda: sum("close" in line for line in
			d.log_lines()[seen:]) >= 4, timeout=3)
		self.assertEqual(writes(d.log_lines()[seen:]), [])
		self.assertEqual(self.level("vol"), "80 60")
		# The user's step keeps the other program's balance.
		self.open_focused_popup()
		d.key("Right")
		d.wait("vol written", lambda: self.level("vol") == "81 61")

	def test_exit_from_menu_ends_with_status_0(self):
		d = self.start()
		d.choose(self.icon, "Exit")
		d.wait("exit", lambda: d.program.poll() is not None)
		self.assertEqual(d.program.returncode, 0)

	def test_first_start_leaves_empty_settings_file(self):
		d = self.start()
		rcfile = os.path.join(d.home, ".tonvalerc")
		d.wait("settings file", lambda: os.path.isfile(rcfile))
		self.assertEqual(os.path.getsize(rcfile), 0)


def main():
	global prefix, simkernel
	prefix, simkernel = installed("aumix")
	unittest.main()


if __name__ == "__main__":
	main()
