#include "ui/work_area.h"

// The values of a CARDINAL property of the root window: the 32 bits X
// stores of each, which GDK hands out widened to a long, in memory the
// caller frees. None (NULL, *count 0) where the property is not set or is
// not made of 32-bit values.
static guint32 *
root_cardinals(GdkScreen *screen, const char *name, size_t *count)
{
	guint32 *values = NULL;
	GdkAtom type;
	gint format, bytes;
	guchar *data;

	*count = 0;
	if (!gdk_property_get(gdk_screen_get_root_window(screen),
		gdk_atom_intern(name, FALSE),
		gdk_atom_intern("CARDINAL", FALSE), 0, G_MAXLONG, FALSE, &type,
		&format, &bytes, &data))
		return NULL;
	if (format == 32 && bytes > 0) {
		*count = (size_t)bytes / sizeof(glong);
		values = g_new(guint32, *count);
		for (size_t i = 0; i < *count; i++)
			values[i] = (guint32)((glong *)data)[i];
	}
	g_free(data);
	return values;
}

// _NET_WORKAREA holds x, y, width and height for each desktop in turn. Any
// client may set these properties, so a current desktop without an area,
// or an area that no screen coordinates hold, counts as no work area.
static bool
area_of_desktop(const guint32 *areas, size_t count, size_t desktop,
    GdkRectangle *area)
{
	const guint32 *box;

	if (desktop >= count / 4)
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

static bool
net_work_area(GdkScreen *screen, GdkRectangle *area)
{
	size_t desktops, count;
	guint32 *current =
	    root_cardinals(screen, "_NET_CURRENT_DESKTOP", &desktops);
	guint32 *areas = root_cardinals(screen, "_NET_WORKAREA", &count);
	bool found =
	    area_of_desktop(areas, count, desktops == 0 ? 0 : current[0], area);

	g_free(current);
	g_free(areas);
	return found;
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
