#!/usr/bin/env python3
"""Soak: the installed program runs with the Mixer window open while another
process changes levels every second and the keyboard moves sliders. It must
not crash, its descriptors stay flat, and its resident memory grows by less
than 1 MiB after the first minute; "Exit" then ends it with status 0.

Usage: soak.py SECONDS PREFIX SIMKERNEL_DIR
PREFIX is where the program is installed (bin/tonvale); SIMKERNEL_DIR holds
libsimkernel.so and simctl.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def wait_for(what, test, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise SystemExit("soak: timed out waiting for " + what)


class Session:
    def __init__(self, tmp):
        self.tmp = tmp
        self.procs = []
        self.env = dict(os.environ)

    def start(self, args, **kw):
        log = open(os.path.join(self.tmp, os.path.basename(args[0]) + ".log"),
                   "w")
        proc = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                                env=kw.pop("env", self.env), **kw)
        self.procs.append(proc)
        return proc

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True,
                              text=True, timeout=10).stdout

    def end(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def start_display(self):
        read, write = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=(write,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write)
        with os.fdopen(read) as pipe:
            self.env["DISPLAY"] = ":" + pipe.readline().strip()

    def embedded_icon(self):
        panels = self.x("xdotool", "search", "--name", "^panel$").split()
        for panel in panels:
            for line in self.x("xwininfo", "-tree", "-id", panel).splitlines():
                if '"tonvale"' in line:
                    return line.split()[0]
        return None

    def centre(self, window):
        info = dict(line.strip().split(": ", 1)
                    for line in self.x("xwininfo", "-id", window).splitlines()
                    if ": " in line)
        return (int(info["Absolute upper-left X"]) + int(info["Width"]) // 2,
                int(info["Absolute upper-left Y"]) + int(info["Height"]) // 2)

    def window(self, title):
        found = self.x("xdotool", "search", "--onlyvisible", "--name",
                       "^%s$" % title).split()
        return found[0] if found else None

    def menu(self, icon, *keys):
        x, y = self.centre(icon)
        self.x("xdotool", "mousemove", str(x), str(y), "click", "3")
        time.sleep(0.5)
        self.x("xdotool", "key", *keys)


def status_of(pid):
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            values[name] = value.split()
    # The device is open for a moment several times a second: the fewest
    # of a few looks is what the program holds.
    fds = []
    for _ in range(5):
        fds.append(len(os.listdir("/proc/%d/fd" % pid)))
        time.sleep(0.005)
    return int(values["VmRSS"][0]), min(fds)


def main():
    seconds, prefix, simdir = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    tmp = tempfile.mkdtemp(prefix="tonvale-soak.")
    session = Session(tmp)
    try:
        soak(session, seconds, prefix, simdir)
    finally:
        session.end()
        shutil.rmtree(tmp, ignore_errors=True)


def soak(session, seconds, prefix, simdir):
    tmp = session.tmp
    channels = ["vol", "pcm", "line", "mic", "cd"]
    state = os.path.join(tmp, "state")
    with open(state, "w") as f:
        f.write("node /dev/mixer\n")
        for name in channels:
            f.write("channel %s 50 50\n" % name)
    home = os.path.join(tmp, "home")
    os.mkdir(home)

    session.start_display()
    session.start(["openbox", "--sm-disable"])
    session.start(["trayer", "--edge", "top", "--align", "right",
                   "--widthtype", "request", "--height", "24"])
    env = dict(session.env, HOME=home, SIMKERNEL_STATE=state,
               LD_PRELOAD=os.path.join(simdir, "libsimkernel.so"))
    program = session.start([os.path.join(prefix, "bin", "tonvale")], env=env)
    icon = wait_for("the icon to embed", session.embedded_icon)
    session.menu(icon, "Down", "Down", "Return")
    mixer = wait_for("the Mixer window",
                     lambda: session.window("Tonvale - Mixer"))

    simctl = dict(session.env, SIMKERNEL_STATE=state)
    rng = random.Random(1)
    samples = []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        if program.poll() is not None:
            raise SystemExit("soak: the program ended with %d" %
                             program.returncode)
        # Another program changes a level on every tick.
        name = rng.choice(channels)
        level = str(rng.randrange(101))
        subprocess.run([os.path.join(simdir, "simctl"), "set", "/dev/mixer",
                        name, level, level], env=simctl, check=True)
        # And the user moves a slider of the Mixer window.
        session.x("xdotool", "windowactivate", "--sync", mixer)
        session.x("xdotool", "key", "--window", mixer,
                  rng.choice(["Tab", "Right", "Left", "Page_Up", "Page_Down"]))
        samples.append((time.monotonic() - start,) + status_of(program.pid))
        time.sleep(1)

    settled = [s for s in samples if s[0] >= min(60, seconds / 2)]
    rss = [s[1] for s in settled]
    fds = [s[2] for s in settled]
    print("soak: %d s, rss %d..%d KiB, descriptors %d..%d" %
          (seconds, min(rss), max(rss), min(fds), max(fds)))
    if max(fds) != min(fds):
        raise SystemExit("soak: descriptors changed")
    if rss[-1] - rss[0] >= 1024:
        raise SystemExit("soak: resident memory grew by %d KiB" %
                         (rss[-1] - rss[0]))
    session.menu(icon, "Up", "Return")
    program.wait(10)
    if program.returncode != 0:
        raise SystemExit("soak: Exit gave status %d" % program.returncode)
    print("soak: ok")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
