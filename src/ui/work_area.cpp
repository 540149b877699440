#include "ui/work_area.h"

#include <vector>

// The values of a CARDINAL property of the root window: the 32 bits X
// stores of each, which GDK hands out widened to a long. None where the
// property is not set or is not made of 32-bit values.
static std::vector<guint32>
root_cardinals(GdkScreen *screen, const char *name)
{
	std::vector<guint32> values;
	GdkAtom type;
	gint format, bytes;
	guchar *data;

	if (!gdk_property_get(gdk_screen_get_root_window(screen),
		gdk_atom_intern(name, FALSE),
		gdk_atom_intern("CARDINAL", FALSE), 0, G_MAXLONG, FALSE, &type,
		&format, &bytes, &data))
		return values;
	if (format == 32 && bytes > 0)
		for (size_t i = 0; i < (size_t)bytes / sizeof(glong); i++)
			values.push_back((guint32)((glong *)data)[i]);
	g_free(data);
	return values;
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
