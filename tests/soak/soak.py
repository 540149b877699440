"""Soak: the installed program runs with the Mixer window open while
another process changes a level every second and the keyboard moves the
Mixer's sliders.  The device is DragonFly's, whose busy flag any close
clears, a second mixer program (aumix) polls it all along, and two more
open and close it in tight loops.  The program must not crash, write
more than the keys asked for, nor print a message but the warning of a
run of operations that lost every attempt; its descriptors stay flat,
and its resident memory grows by less than 1 MiB after the first minute;
"Exit" then ends it with status 0.

Usage: soak.py SECONDS PREFIX SIMKERNEL_DIR

PREFIX is where the program is installed (bin/tonvale); SIMKERNEL_DIR
holds libsimkernel.so and simctl.  Runs on the desktop of the end-to-end
tests, under openbox.
"""

import os
import random
import re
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


def looks(d, pid):
	"""The resident memory in KiB and the descriptors that pid holds
	for good.  The device is open for a moment several times a second,
	more often beside the loops: the simulated kernel's own momentary
	descriptors (the device's stand-in on /dev/null, its state file and
	its log) are left out, and the fewest of a few looks is taken."""
	with open("/proc/%d/status" % pid) as status:
		rss = int(next(line for line in status
			if line.startswith("VmRSS:")).split()[1])
	momentary = {"/dev/null", d.state, d.log}
	fds = []
	for _ in range(5):
		held = 0
		for fd in os.listdir("/proc/%d/fd" % pid):
			try:
				target = os.readlink("/proc/%d/fd/%s" %
					(pid, fd))
			except OSError:
				continue
			held += target not in momentary
		fds.append(held)
		time.sleep(0.005)
	return rss, min(fds)


def poll_elsewhere(d):
	"""aumix reads every level, up to fifty times a second.  Each of
	its exits clears the busy flag, also under the program's
	descriptor when it comes in the middle of an operation."""
	d.spawn("aumix", ["sh", "-c", "while :; do aumix -d %s -q; "
		"sleep 0.02; done" % NODE], d.simulated())


def churn(d, simkernel):
	"""Two programs open and close the mixer in tight loops, so that the
	program's operations lose their attempts often, and now and then
	all of them."""
	for name in ("churn1", "churn2"):
		d.spawn(name, [os.path.join(simkernel, "simprobe"), "churn",
			NODE], d.simulated())


# What the program may say beside the two loops: an operation that lost
# every attempt fails alone, with one warning for a run of them.
LOST = re.compile(r"^tonvale: (SOUND_MIXER_READ_\w+|MIXER_READ|WRITE_MIXER): "
	"Bad file descriptor$")


def soak(d, seconds, simkernel):
	poll_elsewhere(d)
	churn(d, simkernel)
	d.choose(d.icon, "Mixer")
	mixer = d.wait("Mixer window", lambda: [window for window in
		d.titled(MIXER) if d.viewable(window)])[0]
	rng = random.Random(1)
	samples = []
	moves = 0
	start = time.monotonic()
	while time.monotonic() - start < seconds:
		if d.program.poll() is not None:
			raise AssertionError("the program ended with %d: %s" %
				(d.program.returncode, d.output("program")))
		level = str(rng.randrange(101))
		d.simctl("set", NODE, rng.choice(CHANNELS), level, level)
		d.focus(mixer)
		key = rng.choice(KEYS)
		d.key(key)
		moves += key != "Tab"
		samples.append((time.monotonic() - start,) +
			looks(d, d.program.pid))
		time.sleep(1)
	settled = [sample for sample in samples
		if sample[0] >= min(WARM_UP, seconds / 2)]
	rss = [sample[1] for sample in settled]
	fds = [sample[2] for sample in settled]
	with open(d.log) as log:
		calls = log.read()
	races = calls.count("EBADF")
	writes = len(re.findall(r"WRITE\(\w+\) 0x[0-9a-f]+ = 0$", calls,
		re.MULTILINE))
	said = [line for line in d.output("program").splitlines()
		if line.startswith("tonvale:")]
	print("soak: %d s, rss %d..%d KiB, descriptors %d..%d, %d requests "
		"on a clear busy flag, %d writes for %d moving keys, %d runs "
		"of lost operations" % (seconds, min(rss), max(rss), min(fds),
		max(fds), races, writes, moves, len(said)))
	if writes > moves:
		raise AssertionError("%d writes for %d moving keys" %
			(writes, moves))
	messages = [line for line in said if not LOST.match(line)]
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
		soak(d, seconds, simkernel)
	except AssertionError as error:
		sys.exit("soak: %s" % error)
	finally:
		d.stop()
	print("soak: ok")


if __name__ == "__main__":
	main()
