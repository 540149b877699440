"""A throw-away X desktop for the end-to-end tests.

Xvfb on a display it picks itself, optionally openbox, trayer as the
notification area and the program under test, which alone runs on the
simulated sound kernel.  Windows are found at run time from the window
tree and the _NET_WM_PID of their owners; input goes through xdotool.
Everything lives in one temporary directory, and every process started
here is ended by its pid when the desktop stops, also on an error or a
SIGTERM, so a run leaves nothing behind.
"""

import atexit
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

TOOLS = ("Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop")

# Variables of the calling session that would lead a process out of the
# desktop built here.
FOREIGN = ("DISPLAY", "XAUTHORITY", "LD_PRELOAD", "SIMKERNEL_STATE",
	"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY")

TREE_LINE = re.compile(r"^( *)(0x[0-9a-f]+) .*  (\d+)x(\d+)"
	r"\+-?\d+\+-?\d+  \+(-?\d+)\+(-?\d+)$")

# How long starting a process, or running a tool, may take.
PATIENCE = 10.0

running = set()


def missing_tools(*others):
	return [tool for tool in TOOLS + others if shutil.which(tool) is None]


def wait_for(what, probe, timeout=5.0):
	"""Polls probe until it returns something true, and returns that."""
	deadline = time.monotonic() + timeout
	while True:
		value = probe()
		if value:
			return value
		if time.monotonic() > deadline:
			raise AssertionError("no %s after %g s" % (what,
				timeout))
		time.sleep(0.02)


class Window:
	"""A window of the tree, with its place on the screen."""

	def __init__(self, wid, x, y, width, height, parent):
		self.id = wid
		self.x, self.y = x, y
		self.width, self.height = width, height
		self.parent = parent

	def __repr__(self):
		return "0x%x %dx%d+%d+%d" % (self.id, self.width, self.height,
			self.x, self.y)

	def size(self):
		return (self.width, self.height)

	def center(self):
		return (self.x + self.width // 2, self.y + self.height // 2)

	def contains(self, x, y):
		return (self.x <= x < self.x + self.width and
			self.y <= y < self.y + self.height)

	def inside(self, other):
		"""Whether this window descends from other, which may come
		from another look at the tree."""
		window = self.parent
		while window is not None and window.id != other.id:
			window = window.parent
		return window is not None

	def toplevel(self):
		"""The child of the root holding this window: the window
		manager's frame, if there is one."""
		window = self
		while window.parent is not None:
			window = window.parent
		return window


def parse_tree(text):
	"""Windows by id from the output of xwininfo -root -tree; the root
	itself is left out, so children of the root have no parent."""
	windows, stack = {}, []
	for line in text.splitlines():
		match = TREE_LINE.match(line)
		if match is None:
			continue
		indent = len(match.group(1))
		while stack and stack[-1][0] >= indent:
			stack.pop()
		parent = stack[-1][1] if stack else None
		width, height, x, y = map(int, match.group(3, 4, 5, 6))
		window = Window(int(match.group(2), 16), x, y, width, height,
			parent)
		windows[window.id] = window
		stack.append((indent, window))
	return windows


def end(process):
	"""Ends a process by its pid: politely first, then for sure."""
	if process.poll() is None:
		process.terminate()
		try:
			process.wait(timeout=2)
		except subprocess.TimeoutExpired:
			process.kill()
			process.wait()


class Desktop:
	"""state is the simulator's state file but for its first line, which
	sends the log to Desktop.log."""

	def __init__(self, prefix, simkernel, state, window_manager=False):
		self.prefix = prefix
		self.simkernel = simkernel
		self.state_lines = state
		self.window_manager = window_manager
		self.processes = []
		self.dir = None
		self.display = None

	def path(self, name):
		return os.path.join(self.dir, name)

	def start(self):
		running.add(self)
		self.dir = tempfile.mkdtemp(prefix="tonvale-e2e.")
		self.home = self.path("home")
		self.log = self.path("log")
		self.state = self.path("state")
		os.mkdir(self.home)
		os.mkdir(self.path("desktop"))
		with open(self.state, "w") as state:
			state.write("log %s\n%s" % (self.log, self.state_lines))
		self.start_x()
		self.start_tray()
		if self.window_manager:
			self.start_window_manager()
		self.program = self.spawn("program",
			[os.path.join(self.prefix, "bin", "tonvale")],
			self.simulated(HOME=self.home))

	def stop(self):
		for process in reversed(self.processes):
			end(process)
		self.processes = []
		if self.dir is not None:
			shutil.rmtree(self.dir, ignore_errors=True)
			self.dir = None
		running.discard(self)

	def env(self, **extra):
		env = {name: value for name, value in os.environ.items()
			if name not in FOREIGN and not name.startswith("XDG_")}
		env.update(HOME=self.path("desktop"), TMPDIR=self.dir)
		if self.display is not None:
			env["DISPLAY"] = self.display
		env.update(extra)
		return env

	def simulated(self, **extra):
		return self.env(LD_PRELOAD=os.path.join(self.simkernel,
			"libsimkernel.so"), SIMKERNEL_STATE=self.state, **extra)

	def spawn(self, name, argv, env, **options):
		with open(self.path(name + ".out"), "wb") as out:
			process = subprocess.Popen(argv, env=env,
				stdin=subprocess.DEVNULL, stdout=out,
				stderr=subprocess.STDOUT, **options)
		self.processes.append(process)
		return process

	def output(self, name):
		try:
			with open(self.path(name + ".out"), errors="replace") \
			    as out:
				return out.read()
		except OSError:
			return ""

	def start_x(self):
		reader, writer = os.pipe()
		try:
			# Without -noreset, each look at the windows that
			# ends while no other client is connected resets the
			# server, which drops whoever connects meanwhile.
			self.spawn("xvfb", ["Xvfb", "-displayfd", str(writer),
				"-screen", "0", "1024x768x24", "-noreset",
				"-nolisten", "tcp"], self.env(),
				pass_fds=(writer,))
			os.close(writer)
			writer = None
			self.display = ":" + self.read_display(reader)
		finally:
			os.close(reader)
			if writer is not None:
				os.close(writer)

	def read_display(self, reader):
		"""The number Xvfb writes once it takes connections."""
		text = b""
		deadline = time.monotonic() + PATIENCE
		while not text.endswith(b"\n"):
			left = deadline - time.monotonic()
			if left <= 0 or not select.select([reader], [], [],
			    left)[0]:
				raise AssertionError("Xvfb gave no display: " +
					self.output("xvfb"))
			chunk = os.read(reader, 64)
			if not chunk:
				raise AssertionError("Xvfb ended: " +
					self.output("xvfb"))
			text += chunk
		return text.decode().strip()

	def start_window_manager(self):
		"""Once openbox has framed the tray, which was there before
		it, it handles the windows that come later as well."""
		self.spawn("openbox", ["openbox", "--sm-disable"], self.env())
		wait_for("window manager", lambda: self.framed(self.tray),
			PATIENCE)

	def framed(self, window):
		found = self.tree().get(window.id)
		return found is not None and found.parent is not None

	def start_tray(self):
		tray = self.spawn("trayer", ["trayer", "--edge", "top",
			"--align", "right", "--widthtype", "request",
			"--height", "24", "--transparent", "false"],
			self.env())
		self.tray = wait_for("notification area",
			lambda: self.viewable_window_of(tray.pid),
			PATIENCE)

	def run(self, *argv, env=None, check=False):
		done = subprocess.run(argv, env=env or self.env(),
			stdin=subprocess.DEVNULL, capture_output=True,
			text=True, timeout=PATIENCE)
		if check and done.returncode != 0:
			raise AssertionError("%s failed (%d): %s" % (
				" ".join(argv), done.returncode, done.stderr))
		return done.stdout

	def xdotool(self, *args):
		self.run("xdotool", *map(str, args), check=True)

	def click(self, window, button=1):
		"""Clicks the middle of window."""
		x, y = window.center()
		self.xdotool("mousemove", x, y, "click", button)

	def key(self, *keys):
		self.xdotool("key", *keys)

	def tree(self):
		return parse_tree(self.run("xwininfo", "-root", "-tree"))

	def windows_of(self, pid):
		"""The windows whose _NET_WM_PID is pid, in the tree."""
		ids = self.run("xdotool", "search", "--pid", str(pid)).split()
		tree = self.tree()
		return [tree[int(wid)] for wid in ids if int(wid) in tree]

	def attributes(self, window):
		"""xwininfo's attributes ("Map State" and so on) of window;
		none if it is gone."""
		text = self.run("xwininfo", "-id", str(window.id))
		return dict(re.findall(r"^ +([A-Z][^:]*): +(.*)$", text,
			re.MULTILINE))

	def viewable(self, window):
		return self.attributes(window).get("Map State") == "IsViewable"

	def viewable_window_of(self, pid):
		for window in self.windows_of(pid):
			if self.viewable(window):
				return window
		return None

	def log_lines(self):
		try:
			with open(self.log) as log:
				return log.read().splitlines()
		except FileNotFoundError:
			return []

	def simctl(self, *args):
		return self.run(os.path.join(self.simkernel, "simctl"), *args,
			env=self.env(SIMKERNEL_STATE=self.state),
			check=True).strip()

	def under_simkernel(self, *argv):
		"""Runs another program on the same simulated device."""
		return self.run(*argv, env=self.simulated(), check=True)

	def wait(self, what, probe, timeout=5.0):
		"""wait_for, telling on a timeout what the program wrote and
		what the device saw last."""
		try:
			return wait_for(what, probe, timeout)
		except AssertionError as error:
			raise AssertionError("%s\n--- program output:\n%s"
				"--- device log (end):\n%s" % (error,
				self.output("program"),
				"\n".join(self.log_lines()[-20:]))) from None


def stop_all():
	for desktop in list(running):
		desktop.stop()


def end_on_signal(signum, frame):
	"""unittest takes SystemExit for one more failing test and goes on,
	so a SIGTERM ends the desktops and the process here."""
	stop_all()
	os._exit(128 + signum)


atexit.register(stop_all)
signal.signal(signal.SIGTERM, end_on_signal)
