// Tells the moment a program's icon is embedded in the tray, for timing
// start-ups.  Spawning xwininfo for every look at the tray costs a few
// milliseconds of a core each time, taken from the very start-up being
// timed; this one process sleeps until the tray's windows change.
//
// Usage: DISPLAY=... watch_tray PANEL NAME [SECONDS]
// Prints "ready" once connected, then, as soon as a window whose
// WM_CLASS instance is NAME is inside the window PANEL, the wall-clock
// time in seconds, and exits 0; exits 1 after SECONDS (30) without one.
#include <err.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

static bool
named(Display *display, Window window, const char *name)
{
	XClassHint hint;
	bool found;

	if (!XGetClassHint(display, window, &hint))
		return false;
	found = hint.res_name != NULL && strcmp(hint.res_name, name) == 0;
	XFree(hint.res_name);
	XFree(hint.res_class);
	return found;
}

static bool
holds(Display *display, Window window, const char *name)
{
	Window root, parent, *children;
	unsigned int count;
	bool found = false;

	if (!XQueryTree(display, window, &root, &parent, &children, &count))
		return false;
	for (unsigned int i = 0; i < count && !found; i++)
		found = named(display, children[i], name) ||
		    holds(display, children[i], name);
	if (children != NULL)
		XFree(children);
	return found;
}

// Every window from here down reports what happens to its children, so
// that the tree is looked at again only when it has changed.
static void
watch(Display *display, Window window)
{
	Window root, parent, *children;
	unsigned int count;

	XSelectInput(display, window, SubstructureNotifyMask);
	if (!XQueryTree(display, window, &root, &parent, &children, &count))
		return;
	for (unsigned int i = 0; i < count; i++)
		watch(display, children[i]);
	if (children != NULL)
		XFree(children);
}

// Takes in what the server has sent, watching new windows too; waits up to
// a few milliseconds when there is nothing, in case a window came and
// moved before it was watched.
static void
take_events(Display *display)
{
	struct pollfd fd = { ConnectionNumber(display), POLLIN, 0 };
	XEvent event;

	if (XPending(display) == 0)
		poll(&fd, 1, 5);
	while (XPending(display) > 0) {
		XNextEvent(display, &event);
		if (event.type == CreateNotify)
			watch(display, event.xcreatewindow.window);
		else if (event.type == ReparentNotify)
			watch(display, event.xreparent.window);
	}
}

// A window may go between the look at the tree and the look at its
// class; that is no error here.
static int
ignore(Display *, XErrorEvent *)
{
	return 0;
}

int
main(int argc, char *argv[])
{
	Display *display;
	struct timespec now, deadline;

	if (argc != 3 && argc != 4)
		errx(2, "usage: watch_tray PANEL NAME [SECONDS]");
	if ((display = XOpenDisplay(NULL)) == NULL)
		errx(1, "cannot open display");
	XSetErrorHandler(ignore);
	Window panel = strtoul(argv[1], NULL, 0);
	watch(display, panel);
	XSync(display, False);
	printf("ready\n");
	fflush(stdout);
	clock_gettime(CLOCK_MONOTONIC, &deadline);
	deadline.tv_sec += argc == 4 ? atoi(argv[3]) : 30;
	while (!holds(display, panel, argv[2])) {
		clock_gettime(CLOCK_MONOTONIC, &now);
		if (now.tv_sec > deadline.tv_sec ||
		    (now.tv_sec == deadline.tv_sec &&
			now.tv_nsec >= deadline.tv_nsec))
			return 1;
		take_events(display);
	}
	clock_gettime(CLOCK_REALTIME, &now);
	printf("%lld.%06ld\n", (long long)now.tv_sec, now.tv_nsec / 1000);
	return 0;
}
