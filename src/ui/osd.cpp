#include "ui/osd.h"

#include "app/state.h"
#include "mixer/levels.h"
#include "ui/popup.h"
#include "ui/tray.h"
#include "ui/widgets.h"
#include "ui/work_area.h"

// How long the display stays after its last showing, in milliseconds.
static const guint osd_time = 1500;

// How far above the monitor's bottom edge the display stands where no work
// area is known.
static const gint bottom_gap = 48;

// How far the display keeps from the icon: a tray pads its icons, and a
// window manager that frames the tray may move it partly out of the edge
// it reserves.
static const gint icon_gap = 4;

// The timer that hides the display, or 0.
static guint osd_timer;

// The icon's row of the monitor for a horizontal panel, its column for a
// vertical one.
static GdkRectangle
panel_band(const GdkRectangle &icon, GtkOrientation panel,
    const GdkRectangle &monitor)
{
	GdkRectangle band = icon;

	if (panel == GTK_ORIENTATION_HORIZONTAL) {
		band.x = monitor.x;
		band.width = monitor.width;
	} else {
		band.y = monitor.y;
		band.height = monitor.height;
	}
	return band;
}

GdkRectangle
osd_place(const GdkRectangle &area, bool known, const GdkRectangle *icon,
    GtkOrientation panel, gint width, gint height)
{
	GdkRectangle clear, band;

	if (icon != NULL) {
		clear = { icon->x - icon_gap, icon->y - icon_gap,
			icon->width + 2 * icon_gap,
			icon->height + 2 * icon_gap };
		band = panel_band(clear, panel, area);
	}
	if (known && icon != NULL)
		return popup_place(area, &clear, panel,
		    icon->x + icon->width / 2, icon->y + icon->height / 2,
		    width, height);
	return popup_place(area, icon != NULL ? &band : NULL, panel,
	    area.x + area.width / 2,
	    area.y + area.height - bottom_gap - height / 2, width, height);
}

// Without the icon's place, the monitor under the pointer takes the
// display.
static void
place_osd()
{
	GdkScreen *screen;
	GdkRectangle icon, box;
	GtkOrientation panel = GTK_ORIENTATION_HORIZONTAL;
	GtkRequisition size;
	gint x, y;
	bool iconed = tray_icon != NULL &&
	    gtk_status_icon_get_geometry(tray_icon, &screen, &icon, &panel);

	if (iconed) {
		x = icon.x + icon.width / 2;
		y = icon.y + icon.height / 2;
	} else
		gdk_display_get_pointer(gdk_display_get_default(), &screen, &x,
		    &y, NULL);
	gtk_widget_size_request(osd_window, &size);
	box = osd_place(work_area_at(screen, x, y), work_area_known(screen),
	    iconed ? &icon : NULL, panel, size.width, size.height);
	gtk_window_move(GTK_WINDOW(osd_window), box.x, box.y);
}

// An empty input shape hands every click to the window below, as if the
// display were not there.
static void
let_the_pointer_through(GtkWidget *window)
{
	GdkRegion *none = gdk_region_new();

	gtk_widget_realize(window);
	gdk_window_input_shape_combine_region(gtk_widget_get_window(window),
	    none, 0, 0);
	gdk_region_destroy(none);
}

// Built at its first showing, so that a program that never shows it pays
// nothing for it. An override-redirect window, as notifications are: no
// window manager frames it (a frame would catch the clicks that the input
// shape lets through), gives it the focus or lists it, and it lies above
// the windows it is shown over. The type tells a compositor what it is.
static void
build_osd()
{
	GtkWidget *frame, *box;

	osd_window = gtk_window_new(GTK_WINDOW_POPUP);
	gtk_window_set_type_hint(GTK_WINDOW(osd_window),
	    GDK_WINDOW_TYPE_HINT_NOTIFICATION);
	gtk_widget_modify_bg(osd_window, GTK_STATE_NORMAL, &settings.color);
	frame = gtk_frame_new(NULL);
	gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
	box = gtk_vbox_new(FALSE, 8);
	gtk_container_set_border_width(GTK_CONTAINER(box), 12);
	osd_label = gtk_label_new(NULL);
	osd_bar = gtk_progress_bar_new();
	// The width stays whatever the text, so that the display does not
	// jump as the level changes.
	gtk_widget_set_size_request(osd_bar, 180, 10);
	gtk_box_pack_start(GTK_BOX(box), osd_label, FALSE, FALSE, 0);
	gtk_box_pack_start(GTK_BOX(box), osd_bar, FALSE, FALSE, 0);
	gtk_container_add(GTK_CONTAINER(frame), box);
	gtk_container_add(GTK_CONTAINER(osd_window), frame);
	gtk_widget_show_all(frame);
	paint_text(osd_window);
	let_the_pointer_through(osd_window);
}

static gboolean
on_osd_time(gpointer)
{
	osd_timer = 0;
	gtk_widget_hide(osd_window);
	let_the_tooltip_show(true);
	return FALSE;
}

// A level above 100 shows as 100, as on the sliders.
void
show_osd()
{
	char text[32];
	int level;

	if (no_osd == 1 || popup_visible == 1)
		return;
	if ((level = try_read_level("vol")) == -1)
		return;
	level = MIN(level, 100);
	if (osd_window == NULL)
		build_osd();
	describe_level(text, sizeof text, "Volume", level);
	gtk_label_set_text(GTK_LABEL(osd_label), text);
	gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(osd_bar), level / 100.0);
	place_osd();
	let_the_tooltip_show(false);
	gtk_widget_show(osd_window);
	if (osd_timer != 0)
		g_source_remove(osd_timer);
	osd_timer = g_timeout_add(osd_time, on_osd_time, NULL);
}

void
hide_osd()
{
	if (osd_timer != 0)
		g_source_remove(osd_timer);
	osd_timer = 0;
	if (osd_window != NULL && gtk_widget_get_visible(osd_window)) {
		gtk_widget_hide(osd_window);
		let_the_tooltip_show(true);
	}
}
