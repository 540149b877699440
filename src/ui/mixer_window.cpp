#include "ui/mixer_window.h"

#include <string.h>

#include "app/state.h"
#include "mixer/channels.h"
#include "mixer/levels.h"
#include "ui/volume.h"
#include "ui/widgets.h"
#include "ui/work_area.h"

static void
on_channel_changed(GtkRange *slider, gpointer data)
{
	const mixer_channel *entry = (const mixer_channel *)data;

	set_level(entry->name, (int)gtk_range_get_value(slider));
}

static gboolean
on_mixer_delete(GtkWidget *, GdkEvent *, gpointer)
{
	gtk_widget_destroy(mixer_window);
	mixer_window = NULL;
	return TRUE;
}

// Blocked: what the refresh read is shown, never written back, so that
// opening the window or following another program changes no level.
static void
set_channel_slider(const char *name, int level)
{
	int index = find_channel(name);

	if (index != -1)
		show_on_slider(channel_sliders[index],
		    G_CALLBACK(on_channel_changed), level);
}

void
refresh_channel_sliders()
{
	read_levels(set_channel_slider);
}

static void
attach_picture(GtkTable *table, const char *file, guint row)
{
	gtk_table_attach_defaults(table, new_picture(file, 5), 0, 1, row,
	    row + 1);
}

// One row per registry entry, in registry order: a frame named after the
// channel holding its slider, with a picture beside "vol" and "pcm".
static void
add_rows(GtkTable *table)
{
	GtkWidget *frame, *slider;
	int rows = 0;

	for (mixer_channel *e = channels; e != NULL;
	     e = (mixer_channel *)e->hh.next) {
		guint i = (guint)e->index;

		frame = gtk_frame_new(e->name);
		gtk_frame_set_shadow_type(GTK_FRAME(frame),
		    GTK_SHADOW_ETCHED_IN);
		if (strcmp(e->name, "vol") == 0)
			attach_picture(table, TONVALE_ICON_DIR "273.png", i);
		if (strcmp(e->name, "pcm") == 0)
			attach_picture(table, TONVALE_ICON_DIR "431.png", i);
		gtk_table_attach_defaults(table, frame, 1, 4, i, i + 1);
		slider = channel_sliders[i] = new_level_slider();
		set_accessible_name(slider, e->name);
		gtk_container_add(GTK_CONTAINER(frame), slider);
		g_signal_connect(slider, "value_changed",
		    G_CALLBACK(on_channel_changed), e);
		gtk_widget_set_size_request(mixer_window, 300, 65 * ++rows);
	}
}

// The window manager's frame adds its title and borders to the height that
// the window asks for. Once the window is framed, the frame too is made to
// fit the work area, and it goes to the area's top.
static gboolean
on_capped_map(GtkWidget *window, GdkEvent *, gpointer)
{
	GdkRectangle area = work_area_at_pointer(), frame;
	gint width, height;

	gdk_window_get_frame_extents(gtk_widget_get_window(window), &frame);
	if (frame.height <= area.height)
		return FALSE;
	gtk_widget_get_size_request(window, &width, &height);
	gtk_widget_set_size_request(window, width,
	    height - (frame.height - area.height));
	gtk_window_move(GTK_WINDOW(window), frame.x, area.y);
	return FALSE;
}

// The row that holds the focus, whole in the scrolled view, so that a
// slider that Up changes is always in sight, its name too.
static void
show_focused_row(GtkContainer *table, GtkAdjustment *rows_scrolled)
{
	GtkWidget *row = gtk_container_get_focus_child(table);
	GtkAllocation box;

	if (row == NULL)
		return;
	gtk_widget_get_allocation(row, &box);
	gtk_adjustment_clamp_page(rows_scrolled, box.y, box.y + box.height);
}

// The keyboard may move the focus to a row outside the view.
static void
on_row_focus(GtkContainer *table, GtkWidget *, gpointer rows_scrolled)
{
	show_focused_row(table, GTK_ADJUSTMENT(rows_scrolled));
}

// The view shrinks once the window manager's frame is known.
static void
on_view_resized(GtkAdjustment *rows_scrolled, gpointer table)
{
	show_focused_row(GTK_CONTAINER(table), rows_scrolled);
}

// Rows that would make the window higher than the work area scroll in a
// window of the work area's height; each keeps the height it would have.
static void
fit_work_area(GtkWidget *table)
{
	GdkRectangle area = work_area_at_pointer();
	GtkWidget *scroller, *viewport;
	GtkAdjustment *rows_scrolled;
	gint width, height;
	guint border = gtk_container_get_border_width(
	    GTK_CONTAINER(mixer_window));

	gtk_widget_get_size_request(mixer_window, &width, &height);
	if (height <= area.height)
		return;
	gtk_widget_set_size_request(table, -1, height - 2 * (gint)border);
	scroller = gtk_scrolled_window_new(NULL, NULL);
	gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller),
	    GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
	g_object_ref(table);
	gtk_container_remove(GTK_CONTAINER(mixer_window), table);
	gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scroller),
	    table);
	g_object_unref(table);
	viewport = gtk_bin_get_child(GTK_BIN(scroller));
	gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
	gtk_widget_modify_bg(viewport, GTK_STATE_NORMAL, &settings.color);
	gtk_container_add(GTK_CONTAINER(mixer_window), scroller);
	rows_scrolled = gtk_scrolled_window_get_vadjustment(
	    GTK_SCROLLED_WINDOW(scroller));
	g_signal_connect_after(table, "set-focus-child",
	    G_CALLBACK(on_row_focus), rows_scrolled);
	g_signal_connect_object(rows_scrolled, "changed",
	    G_CALLBACK(on_view_resized), table, (GConnectFlags)0);
	gtk_widget_set_size_request(mixer_window, width, area.height);
	g_signal_connect(mixer_window, "map-event", G_CALLBACK(on_capped_map),
	    NULL);
}

// The registry is rebuilt at every opening, so the window shows the
// channels present now. While the window is open it is only presented
// again: its sliders hold the registry's entries.
void
on_mixer(GtkMenuItem *, gpointer)
{
	GtkWidget *table;

	if (mixer_window != NULL) {
		gtk_window_present(GTK_WINDOW(mixer_window));
		return;
	}
	clear_channels();
	build_channels();
	mixer_window = new_window("Tonvale - Mixer", 5, 300, 0);
	table = gtk_table_new(1, 4, FALSE);
	gtk_table_set_row_spacings(GTK_TABLE(table), 1);
	gtk_table_set_col_spacings(GTK_TABLE(table), 1);
	gtk_container_add(GTK_CONTAINER(mixer_window), table);
	add_rows(GTK_TABLE(table));
	fit_child(mixer_window);
	fit_work_area(table);
	paint_text(mixer_window);
	refresh_channel_sliders();
	g_signal_connect(mixer_window, "delete-event",
	    G_CALLBACK(on_mixer_delete), mixer_window);
	close_on_escape(mixer_window);
	gtk_widget_show_all(mixer_window);
}
