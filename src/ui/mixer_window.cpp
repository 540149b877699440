#include "ui/mixer_window.h"

#include <string.h>

#include "app/state.h"
#include "mixer/channels.h"
#include "mixer/levels.h"
#include "ui/widgets.h"

// No lock and no flag: only the popup's sliders tell the poll to redraw.
static void
on_channel_changed(GtkRange *slider, gpointer data)
{
	const mixer_channel *entry = (const mixer_channel *)data;

	write_level(entry->name, (int)gtk_range_get_value(slider));
}

static gboolean
on_mixer_delete(GtkWidget *, GdkEvent *, gpointer)
{
	gtk_widget_destroy(mixer_window);
	mixer_window = NULL;
	return TRUE;
}

// Not blocked: a slider that moves writes its level back at once, the left
// level on both sides, so opening the window balances every channel.
static void
set_channel_slider(const char *name, int level)
{
	int index = find_channel(name);

	if (index != -1)
		gtk_range_set_value(GTK_RANGE(channel_sliders[index]), level);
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
	GdkColor trough;
	int rows = 0;

	gdk_color_parse("#ECECEC", &trough);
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
		slider = channel_sliders[i] = new_level_slider(&trough);
		gtk_container_add(GTK_CONTAINER(frame), slider);
		g_signal_connect(slider, "value_changed",
		    G_CALLBACK(on_channel_changed), e);
		gtk_widget_set_size_request(mixer_window, 300, 65 * ++rows);
	}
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
	refresh_channel_sliders();
	g_signal_connect(mixer_window, "delete-event",
	    G_CALLBACK(on_mixer_delete), mixer_window);
	gtk_widget_show_all(mixer_window);
}
