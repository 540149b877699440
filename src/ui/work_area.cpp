#include "ui/work_area.h"

// The values of a CARDINAL property of the root window, which GDK hands out
// as one long each; NULL where the property is not set.
static glong *
root_cardinals(GdkScreen *screen, const char *name, gint *count)
{
	GdkAtom type;
	gint format, bytes;
	guchar *data;

	if (!gdk_property_get(gdk_screen_get_root_window(screen),
		gdk_atom_intern(name, FALSE),
		gdk_atom_intern("CARDINAL", FALSE), 0, G_MAXLONG, FALSE, &type,
		&format, &bytes, &data))
		return NULL;
	if (format != 32) {
		g_free(data);
		return NULL;
	}
	*count = bytes / (gint)sizeof(glong);
	return (glong *)data;
}

// _NET_WORKAREA holds x, y, width and height for each desktop in turn.
static bool
net_work_area(GdkScreen *screen, GdkRectangle *area)
{
	gint count = 0, desktop = 0;
	glong *current = root_cardinals(screen, "_NET_CURRENT_DESKTOP", &count);
	glong *areas;

	if (current != NULL && count >= 1)
		desktop = (gint)current[0];
	g_free(current);
	areas = root_cardinals(screen, "_NET_WORKAREA", &count);
	if (areas == NULL || count < 4) {
		g_free(areas);
		return false;
	}
	if (desktop < 0 || count < 4 * (desktop + 1))
		desktop = 0;
	area->x = (gint)areas[4 * desktop];
	area->y = (gint)areas[4 * desktop + 1];
	area->width = (gint)areas[4 * desktop + 2];
	area->height = (gint)areas[4 * desktop + 3];
	g_free(areas);
	return true;
}

GdkRectangle
work_area_at(GdkScreen *screen, gint x, gint y)
{
	GdkRectangle monitor, area;

	gdk_screen_get_monitor_geometry(screen,
	    gdk_screen_get_monitor_at_point(screen, x, y), &monitor);
	if (!net_work_area(screen, &area) ||
	    !gdk_rectangle_intersect(&monitor, &area, &area))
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
