#include "ui/work_area.h"

#include <vector>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

// The values of a 32-bit property of an X window: the 32 bits X stores of
// each, which Xlib hands out widened to a long. None where the window is
// gone, or the property is not set or not of that type in 32-bit values.
static std::vector<guint32>
window_cardinals(GdkScreen *screen, Window window, const char *name, Atom type)
{
	GdkDisplay *display = gdk_screen_get_display(screen);
	std::vector<guint32> values;
	Atom found = None;
	int format = 0, status;
	unsigned long count = 0, left;
	unsigned char *data = NULL;

	gdk_error_trap_push();
	status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window,
	    gdk_x11_get_xatom_by_name_for_display(display, name), 0, G_MAXLONG,
	    False, type, &found, &format, &count, &left, &data);
	gdk_error_trap_pop();
	if (status != Success)
		return values;
	if (found == type && format == 32)
		for (unsigned long i = 0; i < count; i++)
			values.push_back((guint32)((long *)data)[i]);
	if (data != NULL)
		XFree(data);
	return values;
}

static std::vector<guint32>
root_cardinals(GdkScreen *screen, const char *name)
{
	return window_cardinals(screen,
	    GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), name,
	    XA_CARDINAL);
}

// _NET_WORKAREA holds x, y, width and height for each desktop in turn. Any
// client may set these properties, so a current desktop without an area,
// or an area that no screen coordinates hold, counts as no work area.
static bool
net_work_area(GdkScreen *screen, GdkRectangle *area)
{
	std::vector<guint32> current =
	    root_cardinals(screen, "_NET_CURRENT_DESKTOP");
	std::vector<guint32> areas = root_cardinals(screen, "_NET_WORKAREA");
	size_t desktop = current.empty() ? 0 : current[0];
	const guint32 *box;

	if (desktop >= areas.size() / 4)
		return false;
	box = &areas[4 * desktop];
	if (box[0] > G_MAXINT || box[1] > G_MAXINT ||
	    box[2] > G_MAXINT - box[0] || box[3] > G_MAXINT - box[1])
		return false;
	area->x = (gint)box[0];
	area->y = (gint)box[1];
	area->width = (gint)box[2];
	area->height = (gint)box[3];
	return true;
}

// The children of an X window; none where it is gone.
static std::vector<Window>
children_of(GdkScreen *screen, Window window)
{
	std::vector<Window> found;
	Window root, parent, *children = NULL;
	unsigned int count = 0;

	gdk_error_trap_push();
	if (XQueryTree(GDK_SCREEN_XDISPLAY(screen), window, &root, &parent,
		&children, &count) != 0)
		found.assign(children, children + count);
	gdk_error_trap_pop();
	if (children != NULL)
		XFree(children);
	return found;
}

// The windows that may reserve an edge: the window manager's list of its
// clients, which need not hold its docks (i3's does not), and the windows
// of the tree down to the clients inside the frames.
static std::vector<Window>
client_windows(GdkScreen *screen)
{
	Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(screen));
	std::vector<guint32> listed =
	    window_cardinals(screen, root, "_NET_CLIENT_LIST", XA_WINDOW);
	std::vector<Window> clients(listed.begin(), listed.end());

	for (Window top : children_of(screen, root)) {
		std::vector<Window> inside = children_of(screen, top);
		clients.push_back(top);
		clients.insert(clients.end(), inside.begin(), inside.end());
	}
	return clients;
}

// A client's strut as _NET_WM_STRUT_PARTIAL gives it: the widths reserved
// at the left, right, top and bottom edges of the screen, then the first
// and last row or column of each along its edge. An older _NET_WM_STRUT
// holds the widths alone, which reach along the whole edge.
static std::vector<guint32>
client_strut(GdkScreen *screen, Window client)
{
	std::vector<guint32> strut = window_cardinals(screen, client,
	    "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);

	if (strut.size() >= 12)
		return strut;
	strut = window_cardinals(screen, client, "_NET_WM_STRUT", XA_CARDINAL);
	if (strut.size() < 4)
		return {};
	strut.resize(4);
	for (int side = 0; side < 4; side++) {
		strut.push_back(0);
		strut.push_back(G_MAXUINT32);
	}
	return strut;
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
leave_strut(GdkRectangle *area, const std::vector<guint32> &strut,
    gint screen_width, gint screen_height)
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

	for (Window client : client_windows(screen)) {
		std::vector<guint32> strut = client_strut(screen, client);
		if (!strut.empty())
			leave_strut(&area, strut, width, height);
	}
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
