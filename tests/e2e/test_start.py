"""Starting the installed program on a desktop: one instance per display,
and a tray icon that stays in reach without its pictures.

Usage: test_start.py PREFIX SIMKERNEL_DIR [unittest options]

PREFIX is the install prefix, SIMKERNEL_DIR the directory holding
libsimkernel.so and simctl.  Needs Xvfb, trayer, xdotool, xwininfo and
xprop.
"""

import os
import re
import subprocess
import sys
import unittest

# The helper is imported from the source tree, which the tests leave as
# they found it.
sys.dont_write_bytecode = True
from desktop import Desktop, PATIENCE, installed, wait_for

NODE = "/dev/mixer"
DEVICE = "node %s\nchannel vol 30 30\nchannel pcm 40 40\n" % NODE
# The pictures in the order the program loads them: the icon's first one,
# the one the first poll draws, and the popup's when it first shows.
PICTURES = ("1.png", "2.png", "273.png", "431.png")

prefix = simkernel = None


class StartTest(unittest.TestCase):
	def start(self, state=DEVICE):
		self.d = Desktop(prefix, simkernel, state)
		self.addCleanup(self.d.stop)
		self.d.start()
		return self.d

	def program(self):
		return os.path.join(prefix, "bin", "tonvale")

	def other_start(self, name):
		"""The environment of another start on the same display, with
		a home and a simulated kernel of its own, whose log tells
		whether it touched the device."""
		d = self.d
		home = d.path(name + ".home")
		os.mkdir(home)
		state = d.path(name + ".state")
		with open(state, "w") as out:
			out.write("log %s\n%s" % (d.path(name + ".log"), DEVICE))
		return d.program_env(HOME=home, SIMKERNEL_STATE=state), home

	def test_second_start_leaves_at_once(self):
		d = self.start()
		env, home = self.other_start("second")
		done = subprocess.run([self.program()], env=env,
			stdin=subprocess.DEVNULL, capture_output=True, text=True,
			timeout=PATIENCE)
		self.assertEqual((done.returncode, done.stdout, done.stderr),
			(0, "", "tonvale: already running on %s\n" % d.display))
		self.assertEqual(os.listdir(home), [], "settings file touched")
		self.assertFalse(os.path.exists(d.path("second.log")),
			"device touched")
		self.assertIsNone(d.program.poll())

	def test_claim_goes_with_a_killed_instance(self):
		d = self.start()
		d.program.kill()
		d.program.wait()
		d.start_program()
		self.assertIsNone(d.program.poll(), d.output("program"))

	def test_of_two_started_at_once_one_runs(self):
		d = self.start()
		d.program.kill()
		d.program.wait()
		starts = []
		for name in ("one", "two"):
			env, home = self.other_start(name)
			starts.append(d.spawn(name, [self.program()], env))
		left = wait_for("one of the two to leave", lambda: [p for p in
			starts if p.poll() is not None], PATIENCE)
		self.assertEqual(len(left), 1)
		self.assertEqual(left[0].returncode, 0)
		stayed = [p for p in starts if p is not left[0]][0]
		name = ("one", "two")[starts.index(left[0])]
		self.assertRegex(d.output(name),
			r"^tonvale: already running on %s\n$" %
			re.escape(d.display))
		d.wait("icon of the one that runs",
			lambda: d.icon_of(stayed.pid))

	def test_icon_stays_in_reach_without_pictures(self):
		d = self.start("hide %s\n%s" % (os.path.join(prefix, "share",
			"tonvale", "icons", "tray", ""), DEVICE))
		d.wait("poll", lambda: "hide %s2.png" % d.pictures in
			d.log_lines())
		icon = d.now(d.icon)
		self.assertGreater(min(icon.size()), 8, icon)
		d.click(icon)
		d.wait("popup", lambda: d.shown("no"))
		told = d.output("program").splitlines()
		self.assertEqual([re.sub(r".*/(\w+\.png).*", r"\1", line)
			for line in told], list(PICTURES), told)


def main():
	global prefix, simkernel
	prefix, simkernel = installed()
	unittest.main()


if __name__ == "__main__":
	main()
