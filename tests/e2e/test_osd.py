"""The installed program's level display, under openbox and without a
window manager: what it tells after a volume key or the wheel, how long
it stays, that it takes neither the focus nor the pointer, and when it
stays away.  test_desktops.py places it.

Usage: test_osd.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, xev, stdbuf, dbus-daemon and the accessibility bus
with pyatspi.
"""

import sys
import time
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Box, Desktop, find, installed

NODE = "/dev/mixer"
DEVICE = "node %s\nchannel vol 40 40\nchannel pcm 40 40\n" % NODE
RAISE, LOWER = "XF86AudioRaiseVolume", "XF86AudioLowerVolume"
SCREEN = Box(0, 0, 1024, 768)
WINDOW_MANAGERS = ("openbox", False)
# How long the display stays after its last showing, and how far the
# moments a test sees may lie from the program's.
STAYS, SLACK = 1.5, 0.5

prefix = simkernel = None


class OsdTest(unittest.TestCase):
	def desktop(self, window_manager, **options):
		d = Desktop(prefix, simkernel, DEVICE, window_manager,
			**options)
		self.addCleanup(d.stop)
		d.start()
		d.wait("poll", lambda: "2.png" in d.tray_pictures())
		return d

	def vol(self, d, level):
		want = "%d %d" % (level, level)
		d.wait("vol at %s" % want,
			lambda: d.simctl("get", NODE, "vol") == want)

	def shown_after(self, d, key):
		"""Presses a volume key and returns the display it brings
		up, and the moment of the press."""
		pressed = time.monotonic()
		d.key(key)
		return d.wait("level display", d.osd), pressed

	def told(self, d, osd):
		"""The display's text and its bar's level, as the
		accessibility bus reads them."""
		widgets = [widget for widget in d.widgets()
			if widget.within(d.now(osd))]
		return ([label.text for label in find(widgets, "label")],
			[bar.value for bar in find(widgets, "progress bar")])

	def wait_gone(self, d, osd, since):
		"""Waits until the display has gone, and returns how long
		after since."""
		d.wait("display gone", lambda: not d.viewable(osd),
			STAYS + 2 * SLACK + 1)
		return time.monotonic() - since

	def test_tells_the_level_and_goes(self):
		"""A key shows the level it led to; the wheel on the icon
		before the display has gone tells its level in the same
		window, which then stays its full time again."""
		for window_manager in WINDOW_MANAGERS:
			with self.subTest(window_manager=window_manager):
				d = self.desktop(window_manager,
					accessible=True)
				osd, pressed = self.shown_after(d, RAISE)
				self.assertEqual(self.told(d, osd),
					(["Volume 45%"], [45.0]))
				self.assertGreater(self.wait_gone(d, osd,
					pressed), STAYS - SLACK)
				osd, pressed = self.shown_after(d, RAISE)
				time.sleep(max(0, pressed + 1 - time.monotonic()))
				self.assertTrue(d.viewable(osd))
				d.click(d.icon, 5)
				turned = time.monotonic()
				self.vol(d, 45)
				d.wait("the turned level", lambda: self.told(d,
					osd) == (["Volume 45%"], [45.0]))
				self.assertEqual(d.osd().id, osd.id)
				time.sleep(max(0, turned + STAYS - SLACK -
					time.monotonic()))
				self.assertTrue(d.viewable(osd))
				self.wait_gone(d, osd, turned)
				d.stop()

	def bystander(self, d):
		"""xev in a window over the whole screen, logging the keys and
		buttons it gets, with the keyboard's focus."""
		d.spawn("xev", ["stdbuf", "-oL", "xev", "-geometry",
			"%dx%d+0+0" % SCREEN.size(), "-event", "keyboard",
			"-event", "button"], d.env())
		window = d.wait("xev", lambda: self.viewable_xev(d))
		d.xdotool("windowfocus", "--sync", window.id)
		return window

	def viewable_xev(self, d):
		tree = d.tree()
		for wid in d.run("xdotool", "search", "--name",
		    "^Event Tester$").split():
			window = tree.get(int(wid))
			if window is not None and d.viewable(window):
				return window
		return None

	def test_leaves_the_focus_and_the_pointer_alone(self):
		"""Typing goes on into the focused window while the display
		shows, and a click on the display reaches the window below
		it."""
		for window_manager in WINDOW_MANAGERS:
			with self.subTest(window_manager=window_manager):
				d = self.desktop(window_manager)
				xev = self.bystander(d)
				osd, _ = self.shown_after(d, RAISE)
				self.assertTrue(d.focused(xev))
				x, y = d.now(osd).center()
				self.assertTrue(d.now(xev).contains(x, y))
				d.xdotool("mousemove", x, y, "key", "a",
					"click", 1)
				d.wait("key and click in xev", lambda:
					"(keysym 0x61, a)" in d.output("xev") and
					"ButtonPress" in d.output("xev"))
				self.assertTrue(d.focused(xev))
				d.stop()

	def test_nothing_with_no_osd_or_the_popup(self):
		"""Neither after --no-osd, where it is never built, nor while
		the popup is shown."""
		for name, args in (("--no-osd", ["--no-osd"]), ("popup", [])):
			with self.subTest(name):
				d = self.desktop("openbox", args=args)
				if not args:
					d.click(d.icon)
					d.wait("popup", lambda: d.shown("no"))
				d.key(RAISE)
				self.vol(d, 45)
				d.click(d.icon, 4)
				# What counts is that it moved: on a loaded
				# machine the sanitized build was once seen
				# taking that step twice.
				d.wait("vol past 45", lambda: int(d.simctl(
					"get", NODE, "vol").split()[0]) > 45)
				# Had it been shown, it would be by now.
				time.sleep(SLACK)
				self.assertIsNone(d.osd())
				if args:
					self.assertFalse([window for window in
						d.windows_of(d.program.pid)
						if d.notifies(window)])
				d.stop()


def main():
	global prefix, simkernel
	prefix, simkernel = installed("xev", "stdbuf", "dbus-daemon",
		accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
