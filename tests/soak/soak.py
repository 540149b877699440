"""Soak: the installed program runs with the Mixer window open while
another process changes a level every second and the keyboard moves the
Mixer's sliders.  The device is DragonFly's, whose busy flag any close
clears, and a second mixer program (aumix) polls it all along.  The
program must not crash nor print a message, its descriptors stay flat,
and its resident memory grows by less than 1 MiB after the first minute;
"Exit" then ends it with status 0.

Usage: soak.py SECONDS PREFIX SIMKERNEL_DIR

PREFIX is where the program is installed (bin/tonvale); SIMKERNEL_DIR
holds libsimkernel.so and simctl.  Runs on the desktop of the end-to-end
tests, under openbox.
"""

import os
import random
import sys
import time

# The desktop comes from the end-to-end tests in the source tree, which
# the soak leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
	os.pardir, "e2e"))
from desktop import Desktop, missing_tools

NODE = "/dev/mixer"
CHANNELS = ("vol", "pcm", "line", "mic", "cd")
KEYS = ("Tab", "Right", "Left", "Page_Up", "Page_Down")
MIXER = "Tonvale - Mixer"
# What the program allocates for good while it warms up is no growth.
WARM_UP = 60


def looks(pid):
	"""The resident memory in KiB and the descriptors that pid holds.
	The device is open for a moment several times a second, so the
	fewest of a few looks at the descriptors is what it holds."""
	with open("/proc/%d/status" % pid) as status:
		rss = int(next(line for line in status
			if line.startswith("VmRSS:")).split()[1])
	fds = []
	for _ in range(5):
		fds.append(len(os.listdir("/proc/%d/fd" % pid)))
		time.sleep(0.005)
	return rss, min(fds)


def poll_elsewhere(d):
	"""aumix reads every level, up to fifty times a second.  Each of
	its exits clears the busy flag, also under the program's
	descriptor when it comes in the middle of an operation."""
	d.spawn("aumix", ["sh", "-c", "while :; do aumix -d %s -q; "
		"sleep 0.02; done" % NODE], d.simulated())


def soak(d, seconds):
	poll_elsewhere(d)
	d.choose(d.icon, "Mixer")
	mixer = d.wait("Mixer window", lambda: [window for window in
		d.titled(MIXER) if d.viewable(window)])[0]
	rng = random.Random(1)
	samples = []
	start = time.monotonic()
	while time.monotonic() - start < seconds:
		if d.program.poll() is not None:
			raise AssertionError("the program ended with %d: %s" %
				(d.program.returncode, d.output("program")))
		level = str(rng.randrange(101))
		d.simctl("set", NODE, rng.choice(CHANNELS), level, level)
		d.focus(mixer)
		d.key(rng.choice(KEYS))
		samples.append((time.monotonic() - start,) +
			looks(d.program.pid))
		time.sleep(1)
	settled = [sample for sample in samples
		if sample[0] >= min(WARM_UP, seconds / 2)]
	rss = [sample[1] for sample in settled]
	fds = [sample[2] for sample in settled]
	with open(d.log) as log:
		races = log.read().count("EBADF")
	print("soak: %d s, rss %d..%d KiB, descriptors %d..%d, %d requests "
		"on a clear busy flag" % (seconds, min(rss), max(rss),
		min(fds), max(fds), races))
	messages = [line for line in d.output("program").splitlines()
		if line.startswith("tonvale:")]
	if messages:
		raise AssertionError("the program said: %s" %
			"; ".join(messages))
	if max(fds) != min(fds):
		raise AssertionError("descriptors changed")
	if rss[-1] - rss[0] >= 1024:
		raise AssertionError("resident memory grew by %d KiB" %
			(rss[-1] - rss[0]))
	d.choose(d.icon, "Exit")
	d.wait("exit", lambda: d.program.poll() is not None)
	if d.program.returncode != 0:
		raise AssertionError("Exit gave status %d" %
			d.program.returncode)


def main():
	if len(sys.argv) != 4:
		sys.exit("usage: soak.py SECONDS PREFIX SIMKERNEL_DIR")
	seconds = int(sys.argv[1])
	prefix, simkernel = map(os.path.abspath, sys.argv[2:])
	missing = missing_tools("aumix")
	if missing:
		sys.exit("soak: missing " + " ".join(missing))
	d = Desktop(prefix, simkernel, "node %s\nbusy-flag 0\n%s" % (NODE,
		"".join("channel %s 50 50\n" % name for name in CHANNELS)),
		window_manager=True)
	try:
		d.start()
		soak(d, seconds)
	except AssertionError as error:
		sys.exit("soak: %s" % error)
	finally:
		d.stop()
	print("soak: ok")


if __name__ == "__main__":
	main()
