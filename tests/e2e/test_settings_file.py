"""The installed program's settings file where it is no plain file.

Usage: test_settings_file.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, openbox, trayer, xdotool,
xwininfo, xprop, dbus-daemon and the accessibility bus with pyatspi,
through which the test finds the Save button.

Each test starts the program once, which leaves an empty settings file,
puts something else in its place and starts the program again.
"""

import os
import select
import stat
import sys
import tty
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, find, installed

DEVICE = "node /dev/mixer\nchannel vol 30 30\nchannel pcm 40 40\nunit 0\n"
SETTINGS = "Tonvale - Settings"
# What Save writes from the defaults.
SAVED = ("[general]\ndevice = /dev/mixer\n\n[mixer]\nphonehead = 0\n"
	"phoneviasysctl = 0\nout = 0\n\n[window]\npixel = 0\nred = 65535\n"
	"green = 65535\nblue = 65535\nfont = Sans 8\n")

prefix = simkernel = None


class SettingsFileTest(unittest.TestCase):
	def restart_with(self, make):
		"""Ends the first run, lets make put its file in place of the
		settings file and starts the program again."""
		d = self.d = Desktop(prefix, simkernel, DEVICE,
			window_manager=True, accessible=True)
		self.addCleanup(d.stop)
		d.start()
		self.rcfile = os.path.join(d.home, ".tonvalerc")
		d.wait("settings file", lambda: os.path.isfile(self.rcfile))
		d.choose(d.icon, "Exit")
		d.wait("exit", lambda: d.program.poll() is not None)
		os.unlink(self.rcfile)
		make(self.rcfile)
		d.start_program()

	def not_read_warning(self):
		return "tonvale: %s: not a regular file\n" % self.rcfile

	def test_fifo_does_not_hold_start_up(self):
		self.restart_with(lambda path: os.mkfifo(path))
		self.assertEqual(self.d.output("program"),
			self.not_read_warning())
		self.assertTrue(stat.S_ISFIFO(os.lstat(self.rcfile).st_mode))

	def test_save_through_link_writes_into_terminal(self):
		# A terminal stands for the device: unlike /dev/null, what
		# Save writes into it can be read back.
		master, slave = os.openpty()
		self.addCleanup(os.close, master)
		self.addCleanup(os.close, slave)
		tty.setraw(slave)
		terminal = os.ttyname(slave)
		self.restart_with(lambda path: os.symlink(terminal, path))
		d = self.d
		d.choose(d.icon, "Settings")
		d.wait(SETTINGS, lambda: [window for window in
			d.titled(SETTINGS) if d.viewable(window)])
		widgets = d.wait("Save button", lambda: find(d.widgets(),
			"push button", "Save"))
		d.click(widgets[0])
		written = b""
		while len(written) < len(SAVED):
			ready = select.select([master], [], [], 5)[0]
			self.assertTrue(ready, "Save wrote %r, then nothing; %s"
				% (written, d.output("program")))
			written += os.read(master, 1024)
		self.assertEqual(written.decode(), SAVED)
		d.wait("default unit set", lambda: d.simctl("unit") == "0")
		self.assertEqual(os.readlink(self.rcfile), terminal)
		self.assertTrue(stat.S_ISCHR(os.stat(terminal).st_mode))
		self.assertEqual(d.output("program"), self.not_read_warning())
		self.assertIsNone(d.program.poll())


def main():
	global prefix, simkernel
	prefix, simkernel = installed("dbus-daemon", accessible=True)
	unittest.main()


if __name__ == "__main__":
	main()
