"""A throw-away X desktop for the end-to-end tests and the screenshots,
and screens with a tray for the benchmark, which starts its own programs.

Xvfb on a display it picks itself, optionally openbox and a session bus
with the accessibility bus on it, trayer as the notification area and
the program under test, which alone runs on the simulated sound kernel.
Windows are found at run time from the window tree and the _NET_WM_PID
of their owners, widgets through the accessibility bus; input goes
through xdotool.  Everything lives in one temporary directory, and every
process started here is ended by its pid when the desktop stops, also on
an error or a SIGTERM, so a run leaves nothing behind.

From a shell:

	python3 desktop.py tray
		starts a screen with no program on it, prints "DISPLAY
		TRAY" once the tray is up and keeps both until it is sent
		SIGTERM or SIGINT;
	python3 desktop.py gone DISPLAY TRAY PID SECONDS
		waits until the icon of process PID has left that tray,
		and exits 1 when it has not within SECONDS.
"""

import atexit
import functools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# What a screen needs, and what the tests need besides.
SCREEN_TOOLS = ("Xvfb", "trayer", "xdotool", "xwininfo")
TOOLS = SCREEN_TOOLS + ("openbox", "xprop")

# Variables of the calling session that would lead a process out of the
# desktop built here.
FOREIGN = ("DISPLAY", "XAUTHORITY", "LD_PRELOAD", "SIMKERNEL_STATE",
	"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY",
	"GTK_MODULES", "NO_AT_BRIDGE")

# The tray menu's items as the keyboard reaches them, which skips the
# separator before "Exit".
MENU = ("View", "Mixer", "Settings", "Exit")

ACCESSIBLE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
	"accessible.py")

TREE_LINE = re.compile(r"^( *)(0x[0-9a-f]+) .*  (\d+)x(\d+)"
	r"\+-?\d+\+-?\d+  \+(-?\d+)\+(-?\d+)$")

TRAY_PICTURES = ("1.png", "2.png", "3.png")

# How each window manager starts, and the settings file it finds in its
# home: fluxbox and icewm bring notification areas of their own, which
# would take the icon away from trayer.
WINDOW_MANAGERS = {
	"openbox": (["openbox", "--sm-disable"], None, None),
	"fluxbox": (["fluxbox"], ".fluxbox/init",
		"session.configVersion: 13\n"
		"session.screen0.toolbar.visible: false\n"
		"session.screen0.toolbar.tools: clock\n"),
	"icewm": (["icewm"], ".icewm/preferences",
		"ShowTaskBar=0\nTaskBarEnableSystemTray=0\n"),
	# The placement, focus and border styles of Debian's configuration,
	# which places windows by itself; without its panel, which would
	# cover the tray.
	"fvwm": (["fvwm"], ".fvwm/config",
		"Style * SloppyFocus, MouseFocusClickRaises\n"
		"Style * MinOverlapPlacement, GrabFocusOff, !UsePPosition\n"
		"Style * BorderWidth 5, HandleWidth 5, MWMButtons, FvwmBorder, "
		"FirmBorder\n"
		"Style * !Icon\n"),
	# Debian's placement, without the tray that jwm brings.
	"jwm": (["jwm"], ".jwmrc",
		"<?xml version=\"1.0\"?>\n<JWM>\n"
		"<FocusModel>click</FocusModel>\n</JWM>\n"),
	# No bar of its own: trayer is the dock, which i3 keeps clear of
	# windows without setting a work area.
	"i3": (["i3"], ".config/i3/config",
		"# i3 config file (v4)\nfont pango:monospace 8\n"),
}

# How long starting a process, or running a tool, may take.
PATIENCE = 10.0

running = set()


def absent(tools):
	return [tool for tool in tools if shutil.which(tool) is None]


def missing_tools(*others):
	return absent(TOOLS + others)


def installed(*tools, accessible=False):
	"""PREFIX and SIMKERNEL_DIR from the command line of a test file,
	which keeps unittest's options; ends the run when something the
	tests need is missing."""
	name = os.path.basename(sys.argv[0])
	if len(sys.argv) < 3:
		sys.exit("usage: %s PREFIX SIMKERNEL_DIR [unittest options]" %
			name)
	missing = missing_tools(*tools)
	if accessible and bus_launcher() is None:
		missing.append("at-spi-bus-launcher")
	if accessible and accessibility_python() is None:
		missing.append("pyatspi")
	if missing:
		sys.exit("%s: missing %s" % (name, " ".join(missing)))
	paths = [os.path.abspath(path) for path in sys.argv[1:3]]
	del sys.argv[1:3]
	return paths


def bus_launcher():
	"""The program that D-Bus starts for the accessibility bus, as its
	service file names it; None without one."""
	dirs = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
	for data in dirs.split(os.pathsep):
		service = os.path.join(data, "dbus-1", "services",
			"org.a11y.Bus.service")
		try:
			with open(service) as lines:
				for line in lines:
					if line.startswith("Exec="):
						return line[5:].split()[0]
		except OSError:
			pass
	return None


@functools.lru_cache(maxsize=None)
def accessibility_python():
	"""A Python that has pyatspi, this one or a python3 on the PATH:
	the system installs pyatspi for its own Python alone; None without
	one."""
	candidates = [sys.executable] + [os.path.join(directory, "python3")
		for directory in os.environ.get("PATH", "").split(os.pathsep)]
	for python in candidates:
		if os.access(python, os.X_OK) and subprocess.run([python, "-c",
		    "import pyatspi"], stdin=subprocess.DEVNULL,
		    capture_output=True, timeout=PATIENCE).returncode == 0:
			return python
	return None


# The sanitizers' build, which unwinds the stack at every allocation,
# takes several times as long for what allocates a lot: the first text it
# lays out sets up fontconfig at the first window shown.
SLOWER = 3 if os.environ.get("E2E_PRELOAD_FIRST") else 1


def wait_for(what, probe, timeout=5.0):
	"""Polls probe until it returns something true, and returns that."""
	timeout *= SLOWER
	deadline = time.monotonic() + timeout
	while True:
		value = probe()
		if value:
			return value
		if time.monotonic() > deadline:
			raise AssertionError("no %s after %g s" % (what,
				timeout))
		time.sleep(0.02)


class Box:
	"""A place on the screen."""

	def __init__(self, x, y, width, height):
		self.x, self.y = x, y
		self.width, self.height = width, height

	def size(self):
		return (self.width, self.height)

	def center(self):
		return (self.x + self.width // 2, self.y + self.height // 2)

	def contains(self, x, y):
		return (self.x <= x < self.x + self.width and
			self.y <= y < self.y + self.height)

	def within(self, other):
		"""Whether this box lies wholly inside other."""
		return (other.x <= self.x and other.y <= self.y and
			self.x + self.width <= other.x + other.width and
			self.y + self.height <= other.y + other.height)

	def meets(self, other):
		"""Whether this box and other share a pixel."""
		return (self.x < other.x + other.width and
			other.x < self.x + self.width and
			self.y < other.y + other.height and
			other.y < self.y + self.height)


class Window(Box):
	"""A window of the tree."""

	def __init__(self, wid, x, y, width, height, parent):
		super().__init__(x, y, width, height)
		self.id = wid
		self.parent = parent

	def __repr__(self):
		return "0x%x %dx%d+%d+%d" % (self.id, self.width, self.height,
			self.x, self.y)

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


class Widget(Box):
	"""A widget shown on the screen, as the accessibility bus tells it
	(see accessible.py)."""

	def __init__(self, path, role, name, labels, box, text, value,
	    states):
		super().__init__(*(box or (0, 0, 0, 0)))
		self.path = path
		self.role, self.name, self.labels = role, name, labels
		self.text, self.value = text, value
		self.states = states

	def __repr__(self):
		return "%s %r %dx%d+%d+%d" % (self.role, self.name, self.width,
			self.height, self.x, self.y)

	def inside(self, other):
		return self.path[:len(other.path)] == other.path

	def checked(self):
		return "checked" in self.states

	def focused(self):
		return "focused" in self.states


def find(widgets, role, name=None, inside=None):
	"""The widgets of that role, with that name if one is given, and
	inside that widget if one is given."""
	return [widget for widget in widgets if widget.role == role and
		name in (None, widget.name) and
		(inside is None or widget.inside(inside))]


def beside(widgets, label, role):
	"""The widget of that role that the label with that text stands
	for: the nearest one on its right in its row, as a table lays
	them out.  None if there is no such label or widget."""
	labels = find(widgets, "label", label)
	if not labels:
		return None
	row = labels[0].center()[1]
	right = [widget for widget in find(widgets, role)
		if widget.x >= labels[0].x + labels[0].width and
		widget.y <= row < widget.y + widget.height]
	return min(right, key=lambda widget: widget.x, default=None)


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


class Screen:
	"""An X server with a tray on it, and with window_manager one of
	WINDOW_MANAGERS (True is openbox), with accessible a session bus
	carrying the accessibility bus.  tray_edge is the screen's edge
	that the tray stands at, reserving it.  A subclass may change the
	size of the screen and the look of the tray."""

	screen_size = "1024x768x24"
	tray_look = ("--height", "24", "--transparent", "false")

	def __init__(self, window_manager=False, accessible=False,
	    tray_edge="top"):
		self.window_manager = ("openbox" if window_manager is True
			else window_manager)
		self.tray_edge = tray_edge
		self.accessible = accessible
		self.processes = []
		self.dir = None
		self.display = self.bus = None

	def path(self, name):
		return os.path.join(self.dir, name)

	def start(self):
		running.add(self)
		self.dir = tempfile.mkdtemp(prefix="tonvale-e2e.")
		os.mkdir(self.path("desktop"))
		self.start_x()
		if self.accessible:
			self.start_bus()
		self.start_tray()
		if self.window_manager:
			self.start_window_manager()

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
		if self.dir is not None:
			env.update(HOME=self.path("desktop"), TMPDIR=self.dir)
		if self.display is not None:
			env["DISPLAY"] = self.display
		if self.bus is not None:
			env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
		env.update(extra)
		return env

	def spawn(self, name, argv, env, **options):
		with open(self.path(name + ".out"), "wb") as out:
			process = subprocess.Popen(argv, env=env,
				stdin=subprocess.DEVNULL, stdout=out,
				stderr=subprocess.STDOUT, **options)
		self.processes.append(process)
		return process

	def spawn_ready(self, name, argv):
		"""Starts argv, where "{fd}" stands for a descriptor on which
		the process writes a line once it is ready, and returns that
		line."""
		reader, writer = os.pipe()
		try:
			self.spawn(name, [arg.format(fd=writer)
				for arg in argv], self.env(),
				pass_fds=(writer,))
			os.close(writer)
			writer = None
			return self.read_line(name, reader)
		finally:
			os.close(reader)
			if writer is not None:
				os.close(writer)

	def read_line(self, name, reader):
		text = b""
		deadline = time.monotonic() + PATIENCE
		while not text.endswith(b"\n"):
			left = deadline - time.monotonic()
			if left <= 0 or not select.select([reader], [], [],
			    left)[0]:
				raise AssertionError("%s not ready: %s" % (
					name, self.output(name)))
			chunk = os.read(reader, 256)
			if not chunk:
				raise AssertionError("%s ended: %s" % (name,
					self.output(name)))
			text += chunk
		return text.decode().strip()

	def output(self, name):
		try:
			with open(self.path(name + ".out"), errors="replace") \
			    as out:
				return out.read()
		except OSError:
			return ""

	def start_x(self):
		# Without -noreset, each look at the windows that ends while
		# no other client is connected resets the server, which drops
		# whoever connects meanwhile.
		self.display = ":" + self.spawn_ready("xvfb", ["Xvfb",
			"-displayfd", "{fd}", "-screen", "0", self.screen_size,
			"-noreset", "-nolisten", "tcp"])
		# A busy machine may hold xdotool up between a key's press and
		# its release for longer than the server's repeat delay: the
		# repeat would press a volume key twice.
		self.run("xset", "r", "off", check=True)

	def start_bus(self):
		"""A session bus of the desktop's own and the accessibility
		bus on it.  Its launcher is started here rather than by
		D-Bus, so that it is ended by its pid, and the accessibility
		bus with it.  A program started before the launcher names
		the bus on the root window would have D-Bus start another
		one."""
		self.bus = self.spawn_ready("dbus", ["dbus-daemon", "--session",
			"--nofork", "--address=unix:path=" + self.path("bus"),
			"--print-address={fd}"])
		self.spawn("at-spi", [bus_launcher(), "--launch-immediately"],
			self.env())
		wait_for("accessibility bus", lambda: "AT_SPI_BUS(" in
			self.run("xprop", "-root", "AT_SPI_BUS"), PATIENCE)

	def start_window_manager(self):
		"""Once the window manager has taken in hand the tray, which
		was there before it, it handles the windows that come later
		as well."""
		argv, name, text = WINDOW_MANAGERS[self.window_manager]
		if name is not None:
			settings = os.path.join(self.path("desktop"), name)
			os.makedirs(os.path.dirname(settings), exist_ok=True)
			with open(settings, "w") as out:
				out.write(text)
		self.spawn(self.window_manager, argv, self.env())
		wait_for("window manager", lambda: self.managed(self.tray),
			PATIENCE)

	def managed(self, window):
		"""Whether a window manager has framed the window or, as jwm
		does with a dock, set its WM_STATE alone."""
		found = self.tree().get(window.id)
		return found is not None and (found.parent is not None or
			"window state" in self.run("xprop", "-id",
			str(window.id), "WM_STATE"))

	def start_tray(self):
		tray = self.spawn("trayer", ["trayer", "--edge", self.tray_edge,
			"--align", "right", "--widthtype", "request",
			"--SetPartialStrut", "true", *self.tray_look], self.env())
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

	def click(self, box, button=1):
		"""Clicks the middle of a window or a widget."""
		x, y = self.now(box).center()
		self.xdotool("mousemove", x, y, "click", button)

	def now(self, box):
		"""A window where it is now.  The tray may lay an icon out
		again after showing it, on a busy machine long enough after
		for a click at the old place to miss."""
		if isinstance(box, Window):
			return self.tree().get(box.id, box)
		return box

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

	def icon_of(self, pid):
		"""The icon of process pid, once the tray shows it."""
		for window in self.windows_of(pid):
			if window.inside(self.tray) and self.viewable(window):
				return window
		return None

	def focused(self, window):
		focus = self.run("xdotool", "getwindowfocus").strip()
		return focus == str(window.id)

	def focus(self, window):
		"""Gives window the keyboard, as a click on its border does
		under a window manager that focuses on click."""
		if self.focused(window):
			return
		corner = self.now(window)
		self.xdotool("mousemove", corner.x + 1, corner.y + 1,
			"click", 1)
		self.wait("focus on %r" % window, lambda: self.focused(window))

	def wait(self, what, probe, timeout=5.0):
		"""wait_for, which a screen with the program on it makes
		tell more on a timeout."""
		return wait_for(what, probe, timeout)


class Desktop(Screen):
	"""The program on a screen of its own, with args on its command
	line.  state is the simulator's state file but for its first
	lines, which send the log to Desktop.log and watch the tray
	pictures.  With accessible, the program's widgets can be read
	through the accessibility bus (Desktop.widgets)."""

	def __init__(self, prefix, simkernel, state, window_manager=False,
	    accessible=False, tray_edge="top", args=()):
		super().__init__(window_manager, accessible, tray_edge)
		self.prefix = prefix
		self.simkernel = simkernel
		self.args = list(args)
		self.pictures = os.path.join(prefix, "share", "tonvale",
			"icons", "tray", "")
		self.state_lines = state

	def start(self):
		super().start()
		self.home = self.path("home")
		self.log = self.path("log")
		self.state = self.path("state")
		os.mkdir(self.home)
		with open(self.state, "w") as state:
			state.write("log %s\nwatch %s\n%s" % (self.log,
				self.pictures, self.state_lines))
		self.start_program()

	def program_env(self, **extra):
		"""The environment the program runs in, with the desktop's
		home and simulator state unless extra names others."""
		env = self.simulated(HOME=self.home)
		env.update(extra)
		# A program built with the sanitizers needs their runtime loaded
		# before the simulator: the build says which, and how to run.
		runtime = os.environ.get("E2E_PRELOAD_FIRST")
		if runtime:
			env["LD_PRELOAD"] = runtime + ":" + env["LD_PRELOAD"]
		if self.accessible:
			env["GTK_MODULES"] = "gail:atk-bridge"
		return env

	def start_program(self):
		"""Starts the program, again once it has ended, and waits
		for its icon in the tray."""
		self.program = self.spawn("program",
			[os.path.join(self.prefix, "bin", "tonvale")] +
			self.args, self.program_env())
		self.icon = self.wait("icon in the tray",
			lambda: self.icon_of(self.program.pid))

	def simulated(self, **extra):
		return self.env(LD_PRELOAD=os.path.join(self.simkernel,
			"libsimkernel.so"), SIMKERNEL_STATE=self.state, **extra)

	def drawn(self, override_redirect):
		"""The program's windows drawn outside the tray: menus and
		the level display are override-redirect ("yes"), the popup
		and the other windows are not ("no").  A menu grabs the
		input through an InputOnly window before it is drawn."""
		want = {"Map State": "IsViewable", "Class": "InputOutput",
			"Override Redirect State": override_redirect}
		return [window for window in self.windows_of(self.program.pid)
			if not window.inside(self.tray) and want.items() <=
			self.attributes(window).items()]

	def notifies(self, window):
		return "_NET_WM_WINDOW_TYPE_NOTIFICATION" in self.run("xprop",
			"-id", str(window.id), "_NET_WM_WINDOW_TYPE")

	def shown(self, override_redirect):
		"""The menus, or the popup and the other windows, shown; the
		level display, which comes and goes by itself, is left
		out."""
		return [window for window in self.drawn(override_redirect)
			if override_redirect == "no" or
			not self.notifies(window)]

	def popup(self):
		"""The popup while it is the one window shown, or None."""
		popups = self.shown("no")
		return popups[0] if len(popups) == 1 else None

	def show_popup(self):
		"""A left click on the icon, and the popup it shows."""
		self.click(self.icon)
		return self.wait("popup shown", self.popup)

	def popup_hidden(self, what):
		self.wait("popup hidden after " + what,
			lambda: self.popup() is None)

	def osd(self):
		"""The level display while it is shown, or None."""
		return next((window for window in self.drawn("yes")
			if self.notifies(window)), None)

	def titled(self, title):
		"""The program's windows of that title, mapped or not."""
		ids = self.run("xdotool", "search", "--all", "--pid",
			str(self.program.pid), "--name",
			"^%s$" % re.escape(title)).split()
		tree = self.tree()
		return [tree[int(wid)] for wid in ids if int(wid) in tree]

	def choose(self, icon, item, menu=MENU):
		"""Picks an item of the icon's menu, whose items the keyboard
		reaches in the order of menu, by the keyboard."""
		self.click(icon, 3)
		self.wait("menu", lambda: self.shown("yes"))
		self.key(*["Down"] * (menu.index(item) + 1), "Return")

	def widgets(self):
		"""The program's widgets shown on the screen."""
		text = self.run(accessibility_python(), ACCESSIBLE,
			str(self.program.pid), check=True)
		return [Widget(**json.loads(line))
			for line in text.splitlines()]

	def widgets_once(self, what, probe):
		"""The widgets shown, once probe finds among them what it
		looks for."""
		def look():
			widgets = self.widgets()
			return widgets if probe(widgets) else None
		return self.wait(what, look)

	def tray_pictures(self, lines=None):
		"""The tray pictures opened in lines of the device log, all
		of them by default, in order."""
		names = {"watch " + self.pictures + name: name
			for name in TRAY_PICTURES}
		if lines is None:
			lines = self.log_lines()
		return [names[line] for line in lines if line in names]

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


USAGE = """usage: desktop.py tray
       desktop.py gone DISPLAY TRAY PID SECONDS"""


def serve():
	signal.signal(signal.SIGINT, end_on_signal)
	screen = Screen()
	screen.start()
	print(screen.display, hex(screen.tray.id), flush=True)
	while True:
		signal.pause()


def wait_gone(display, tray, pid, seconds):
	"""Waits until the icon of process pid has left the tray of a
	screen started elsewhere."""
	screen = Screen()
	screen.display = display
	screen.tray = Window(int(tray, 0), 0, 0, 0, 0, None)
	pid = int(pid)
	wait_for("tray without the icon of %d" % pid,
		lambda: screen.icon_of(pid) is None, float(seconds))


def main(args):
	missing = absent(SCREEN_TOOLS)
	if missing:
		sys.exit("desktop.py: missing %s" % " ".join(missing))
	try:
		if args == ["tray"]:
			serve()
		elif len(args) == 5 and args[0] == "gone":
			wait_gone(*args[1:])
		else:
			sys.exit(USAGE)
	except AssertionError as error:
		sys.exit("desktop.py: %s" % error)


if __name__ == "__main__":
	main(sys.argv[1:])
