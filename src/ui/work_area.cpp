#include "ui/work_area.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

// The values of a 32-bit property of an X window: the 32 bits X stores of
// each, which Xlib hands out widened to a long, in a GArray of guint32 the
// caller frees. None (empty) where the window is gone, or the property is
// not set or not of that type in 32-bit values.
static GArray *
window_cardinals(GdkScreen *screen, Window window, const char *name, Atom type)
{
	GdkDisplay *display = gdk_screen_get_display(screen);
	GArray *values = g_array_new(FALSE, FALSE, sizeof(guint32));
	Atom found = None;
	int format = 0, status;
	unsigned long count = 0, left;
	unsigned char *data = NULL;
	guint32 value;

	gdk_error_trap_push();
	status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window,
	    gdk_x11_get_xatom_by_name_for_display(display, name), 0, G_MAXLONG,
	    False, type, &found, &format, &count, &left, &data);
	gdk_error_trap_pop();
	if (status != Success)
		return values;
	if (found == type && format == 32)
		for (unsigned long i = 0; i < count; i++) {
			value = (guint32)((long *)data)[i];
			g_array_append_val(values, value);
		}
	if (data != NULL)
		XFree(data);
	return values;
}

static GArray *
root_cardinals(GdkScreen *screen, const char *name)
{
	return window_cardinals(screen,
	    GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), name,
	    XA_CARDINAL);
}

static guint32
value_at(const GArray *values, guint i)
{
	return g_array_index(values, guint32, i);
}

static bool
area_of_desktop(const GArray *areas, guint desktop, GdkRectangle *area)
{
	guint32 x, y, width, height;

	if (desktop >= areas->len / 4)
		return false;
	x = value_at(areas, 4 * desktop);
	y = value_at(areas, 4 * desktop + 1);
	width = value_at(areas, 4 * desktop + 2);
	height = value_at(areas, 4 * desktop + 3);
	if (x > G_MAXINT || y > G_MAXINT || width > G_MAXINT - x ||
	    height > G_MAXINT - y)
		return false;
	*area = GdkRectangle{ (gint)x, (gint)y, (gint)width, (gint)height };
	return true;
}

// _NET_WORKAREA holds x, y, width and height for each desktop in turn. Any
// client may set these properties, so a current desktop without an area,
// or an area that no screen coordinates hold, counts as no work area.
static bool
net_work_area(GdkScreen *screen, GdkRectangle *area)
{
	GArray *current = root_cardinals(screen, "_NET_CURRENT_DESKTOP");
	GArray *areas = root_cardinals(screen, "_NET_WORKAREA");
	guint32 desktop = current->len == 0 ? 0 : value_at(current, 0);
	bool found = area_of_desktop(areas, desktop, area);

	g_array_free(current, TRUE);
	g_array_free(areas, TRUE);
	return found;
}

// Adds the children of an X window to windows; none where it is gone.
static void
add_children(GdkScreen *screen, Window window, GArray *windows)
{
	Window root, parent, *children = NULL;
	unsigned int count = 0;

	gdk_error_trap_push();
	if (XQueryTree(GDK_SCREEN_XDISPLAY(screen), window, &root, &parent,
		&children, &count) != 0)
		g_array_append_vals(windows, children, count);
	gdk_error_trap_pop();
	if (children != NULL)
		XFree(children);
}

// The windows that may reserve an edge, in a GArray of Window the caller
// frees: the window manager's list of its clients, which need not hold its
// docks (i3's does not), and the windows of the tree down to the clients
// inside the frames.
static GArray *
client_windows(GdkScreen *screen)
{
	Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
	GArray *listed =
	    window_cardinals(screen, root, "_NET_CLIENT_LIST", XA_WINDOW);
	GArray *clients = g_array_new(FALSE, FALSE, sizeof(Window));
	GArray *tops = g_array_new(FALSE, FALSE, sizeof(Window));
	Window window;

	for (guint i = 0; i < listed->len; i++) {
		window = value_at(listed, i);
		g_array_append_val(clients, window);
	}
	add_children(screen, root, tops);
	for (guint i = 0; i < tops->len; i++) {
		window = g_array_index(tops, Window, i);
		g_array_append_val(clients, window);
		add_children(screen, window, clients);
	}
	g_array_free(listed, TRUE);
	g_array_free(tops, TRUE);
	return clients;
}

// A client's strut as _NET_WM_STRUT_PARTIAL gives it: the widths reserved
// at the left, right, top and bottom edges of the screen, then the first
// and last row or column of each along its edge. An older _NET_WM_STRUT
// holds the widths alone, which reach along the whole edge. False where
// the client reserves nothing.
static bool
client_strut(GdkScreen *screen, Window client, guint32 strut[12])
{
	GArray *values = window_cardinals(screen, client,
	    "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
	bool partial = values->len >= 12, found;

	if (!partial) {
		g_array_free(values, TRUE);
		values = window_cardinals(screen, client, "_NET_WM_STRUT",
		    XA_CARDINAL);
	}
	found = values->len >= (partial ? 12u : 4u);
	for (guint i = 0; found && i < 12; i++) {
		if (partial || i < 4)
			strut[i] = value_at(values, i);
		else
			// Along the whole edge, from its first row or
			// column to its last.
			strut[i] = i % 2 == 0 ? 0 : G_MAXUINT32;
	}
	g_array_free(values, TRUE);
	return found;
}

// Whether the rows or columns first to last, both included, meet the span
// of length from start.
static bool
meets(guint32 first, guint32 last, gint start, gint length)
{
	return first <= last && first < (guint32)start + (guint32)length &&
	    last >= (guint32)start;
}

// Cuts area to what one strut leaves of it. A width past the screen's size
// is no strut any client means, and is left out.
static void
leave_strut(GdkRectangle *area, const guint32 strut[12], gint screen_width,
    gint screen_height)
{
	gint right = area->x + area->width, bottom = area->y + area->height;

	if (strut[0] <= (guint32)screen_width &&
	    meets(strut[4], strut[5], area->y, area->height))
		area->x = MAX(area->x, (gint)strut[0]);
	if (strut[1] <= (guint32)screen_width &&
	    meets(strut[6], strut[7], area->y, area->height))
		right = MIN(right, screen_width - (gint)strut[1]);
	if (strut[2] <= (guint32)screen_height &&
	    meets(strut[8], strut[9], area->x, area->width))
		area->y = MAX(area->y, (gint)strut[2]);
	if (strut[3] <= (guint32)screen_height &&
	    meets(strut[10], strut[11], area->x, area->width))
		bottom = MIN(bottom, screen_height - (gint)strut[3]);
	area->width = right - area->x;
	area->height = bottom - area->y;
}

// Without a window manager's work area, the monitor less the edges that
// docks reserve, or the whole monitor where they would leave nothing.
static GdkRectangle
strut_area(GdkScreen *screen, const GdkRectangle &monitor)
{
	GdkRectangle area = monitor;
	gint width = gdk_screen_get_width(screen);
	gint height = gdk_screen_get_height(screen);
	GArray *clients = client_windows(screen);
	guint32 strut[12];

	for (guint i = 0; i < clients->len; i++)
		if (client_strut(screen, g_array_index(clients, Window, i),
			strut))
			leave_strut(&area, strut, width, height);
	g_array_free(clients, TRUE);
	if (area.width <= 0 || area.height <= 0)
		return monitor;
	return area;
}

GdkRectangle
work_area_at(GdkScreen *screen, gint x, gint y)
{
	GdkRectangle monitor, area;

	gdk_screen_get_monitor_geometry(screen,
	    gdk_screen_get_monitor_at_point(screen, x, y), &monitor);
	if (!net_work_area(screen, &area))
		return strut_area(screen, monitor);
	if (!gdk_rectangle_intersect(&monitor, &area, &area))
		return monitor;
	return area;
}

bool
work_area_known(GdkScreen *screen)
{
	GdkRectangle area;

	return net_work_area(screen, &area);
}

GdkRectangle
work_area_at_pointer()
{
	GdkScreen *screen;
	gint x, y;

	gdk_display_get_pointer(gdk_display_get_default(), &screen, &x, &y,
	    NULL);
	return work_area_at(screen, x, y);
}

GdkRectangle
fit_into(GdkRectangle box, const GdkRectangle &area)
{
	box.x = MAX(area.x, MIN(box.x, area.x + area.width - box.width));
	box.y = MAX(area.y, MIN(box.y, area.y + area.height - box.height));
	return box;
}
