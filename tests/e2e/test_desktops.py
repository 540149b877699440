"""The popup, the level display and the windows of the installed program
under window managers that BSD desktops run, and without one, with the
tray at the top or the bottom of the screen, driven by real X events.

Usage: test_desktops.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, fluxbox, icewm, fvwm,
jwm, i3, trayer, xdotool, xwininfo, xprop and wmctrl.

The tray reserves its edge of the screen, so that a window manager leaves
it out of the work area; without one, and under i3, which sets no work
area, the popup keeps clear of the tray's strut all the same.
"""

import re
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Box, Desktop, installed

NODE = "/dev/mixer"
DEVICE = "node %s\nchannel vol 30 30\nchannel pcm 40 40\n" % NODE
# Every channel an OSS mixer has: 25 rows of 65 pixels do not fit a 768
# pixels high screen.
CHANNELS = ("vol bass treble synth pcm speaker line mic cd mix pcm2 rec "
	"igain ogain line1 line2 line3 dig1 dig2 dig3 phin phout video radio "
	"monitor").split()
MIXER, SETTINGS = "Tonvale - Mixer", "Tonvale - Settings"
SCREEN = Box(0, 0, 1024, 768)
# What GLib prints when a widget is used after it went.
FAULTS = ("CRITICAL", "invalid", "WARNING")

DESKTOPS = [(window_manager, edge)
	for window_manager in (False, "openbox", "fluxbox", "icewm")
	for edge in ("top", "bottom")] + [("fvwm", "top"), ("jwm", "bottom"),
	("i3", "top")]
# Debian's fvwm styles frame every window but a notification or the
# desktop's, whatever its hints ask; fvwm then places the frame.
FRAMES_ALL = ("fvwm",)

prefix = simkernel = None


class DesktopsTest(unittest.TestCase):
	def start(self, window_manager, edge, device=DEVICE):
		d = self.d = Desktop(prefix, simkernel, device, window_manager,
			tray_edge=edge)
		self.addCleanup(d.stop)
		d.start()
		return d

	def work_area(self):
		"""The window manager's work area of the current desktop, or
		the screen."""
		d = self.d
		areas = re.findall(r"\d+", d.run("xprop", "-root", "-notype",
			"_NET_WORKAREA").partition("=")[2])
		current = re.findall(r"\d+", d.run("xprop", "-root",
			"-notype", "_NET_CURRENT_DESKTOP").partition("=")[2])
		if len(areas) < 4:
			return SCREEN
		at = 4 * int(current[0]) if current else 0
		return Box(*map(int, areas[at:at + 4]))

	def level(self, channel):
		return self.d.simctl("get", NODE, channel)

	def check_placement(self, window_manager, edge, popup):
		"""Wholly on the screen and in the work area, clear of the
		icon and of the tray, beside the icon under the pointer;
		undecorated."""
		d = self.d
		icon = d.now(d.icon)
		frame = popup.toplevel()
		area = self.work_area()
		for bound in (SCREEN, area):
			self.assertTrue(frame.within(bound), "%r outside %s" % (
				frame, vars(bound)))
		self.assertFalse(frame.meets(icon), "%r over the icon %r" %
			(frame, icon))
		# fvwm frames the tray as well, which moves it below the rows
		# that its strut reserves.
		tray = d.now(d.tray)
		if window_manager not in FRAMES_ALL:
			self.assertFalse(frame.meets(tray),
				"%r over the tray %r" % (frame, tray))
		# Beside the icon, or as near as the work area lets it: jwm
		# reserves the columns of a tray in a corner rather than its
		# rows, which puts the popup left of the icon, and fluxbox
		# keeps room for its own toolbar.
		gaps = {"left": icon.x - (frame.x + frame.width),
			"right": frame.x - (icon.x + icon.width),
			"above": icon.y - (frame.y + frame.height),
			"below": frame.y - (icon.y + icon.height)}
		side = max(gaps, key=gaps.get)
		edge_gap = {"left": area.x + area.width - frame.x - frame.width,
			"right": frame.x - area.x,
			"above": area.y + area.height - frame.y - frame.height,
			"below": frame.y - area.y}[side]
		self.assertTrue(gaps[side] <= 2 or edge_gap == 0,
			"%r away from the icon %r" % (frame, icon))
		if window_manager not in FRAMES_ALL:
			self.assertEqual((frame.x, frame.y, frame.size()),
				(popup.x, popup.y, popup.size()),
				"popup decorated")

	def check_alive(self):
		d = self.d
		self.assertIsNone(d.program.poll(), d.output("program"))
		for fault in FAULTS:
			self.assertNotIn(fault, d.output("program"))

	def popup_session(self, window_manager, edge):
		d = self.start(window_manager, edge)
		d.wait("poll", lambda: "2.png" in d.tray_pictures())
		popup = d.show_popup()
		self.check_placement(window_manager, edge, popup)
		# The keyboard reaches the popup whether or not the window
		# manager gave it the focus.
		d.key("Right")
		d.wait("vol written", lambda: self.level("vol") == "31 31")
		d.xdotool("mousemove", popup.x + 20, popup.y + 20, "click", 1)
		d.key("Right")
		d.wait("vol written after a click inside",
			lambda: self.level("vol") == "32 32")
		self.assertIsNotNone(d.popup(), "hidden by a click inside")
		d.xdotool("mousemove", 300, 400, "click", 1)
		d.popup_hidden("a click elsewhere")
		d.show_popup()
		d.click(d.icon)
		d.popup_hidden("the second click on the icon")
		d.show_popup()
		d.key("Escape")
		d.popup_hidden("Escape")
		if window_manager:
			popup = d.show_popup()
			d.run("wmctrl", "-i", "-c", hex(popup.id), check=True)
			d.popup_hidden("the window manager's close")
		# Hidden, not gone: one click shows the same popup again.
		self.assertEqual(d.show_popup().id, popup.id)
		d.key("Left")
		d.wait("vol written once more",
			lambda: self.level("vol") == "31 31")
		self.check_alive()

	def test_popup(self):
		for window_manager, edge in DESKTOPS:
			with self.subTest(window_manager=window_manager,
			    edge=edge):
				self.popup_session(window_manager, edge)
				self.d.stop()

	def test_level_display(self):
		"""Inside the work area and off the tray, where a volume key
		brings it up."""
		for window_manager, edge in DESKTOPS:
			with self.subTest(window_manager=window_manager,
			    edge=edge):
				d = self.start(window_manager, edge)
				d.wait("poll", lambda: "2.png" in
					d.tray_pictures())
				d.key("XF86AudioRaiseVolume")
				osd = d.now(d.wait("level display", d.osd))
				self.assertTrue(osd.within(self.work_area()),
					"%r outside %s" % (osd,
					vars(self.work_area())))
				self.assertFalse(osd.meets(d.now(d.tray)),
					"%r over the tray" % osd)
				self.check_alive()
				d.stop()

	def window(self, title):
		d = self.d
		return d.wait(title, lambda: [window for window in
			d.titled(title) if d.viewable(window)])[0]

	def escape_closes(self, title):
		"""Escape in the window, which has the keyboard as a window
		manager gives it or, without one, while the pointer is on
		it."""
		d = self.d
		window = self.window(title)
		if d.window_manager:
			d.focus(window)
		else:
			d.xdotool("mousemove", *d.now(window).center())
		d.key("Escape")
		d.wait(title + " closed", lambda: not d.titled(title))

	def windows_session(self, window_manager, edge):
		d = self.start(window_manager, edge, "node %s\n%s" % (NODE,
			"".join("channel %s 50 50\n" % name
			for name in CHANNELS)))
		d.choose(d.icon, "Mixer")
		mixer = d.wait("Mixer laid out", lambda: d.now(
			self.window(MIXER)) if d.now(self.window(MIXER)).height
			< 65 * len(CHANNELS) else None)
		area = self.work_area()
		frame = d.wait("Mixer framed", lambda: d.now(mixer).toplevel()
			if d.now(mixer).toplevel().height <= area.height
			else None)
		self.assertTrue(frame.within(SCREEN), frame)
		# icewm keeps a window's title above the work area where the
		# frame is as high as the area.
		if window_manager != "icewm":
			self.assertTrue(frame.within(area), "%r outside %s" % (
				frame, vars(area)))
		self.assertEqual(d.now(mixer).width, 300)
		self.escape_closes(MIXER)
		d.choose(d.icon, "Settings")
		self.escape_closes(SETTINGS)
		self.check_alive()

	def test_windows(self):
		for window_manager, edge in ((False, "bottom"),
		    ("openbox", "top"), ("fluxbox", "bottom"), ("icewm", "top")):
			with self.subTest(window_manager=window_manager,
			    edge=edge):
				self.windows_session(window_manager, edge)
				self.d.stop()


def main():
	global prefix, simkernel
	prefix, simkernel = installed("fluxbox", "icewm", "fvwm", "jwm", "i3",
		"wmctrl")
	unittest.main()


if __name__ == "__main__":
	main()
