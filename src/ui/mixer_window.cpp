#include "ui/mixer_window.h"

#include <string.h>

#include "app/state.h"
#include "mixer/channels.h"
#include "mixer/device.h"
#include "mixer/levels.h"
#include "ui/widgets.h"

// No lock and no flag: only the popup's sliders tell the poll to redraw.
static void
on_channel_changed(GtkRange *, gpointer data)
{
	const mixer_channel *entry = (const mixer_channel *)data;
	GtkWidget *slider = channel_sliders[find_channel(entry->name)];

	write_level(entry->name, (int)gtk_range_get_value(GTK_RANGE(slider)));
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
void
refresh_channel_sliders()
{
	mixer_masks masks;
	mixer_fd fd = open_configured_mixer(&masks);

	walk_channels(fd, masks, [](int channel, int word) {
		int index = find_channel(channel_names[channel]);

		if (index != -1)
			gtk_range_set_value(GTK_RANGE(channel_sliders[index]),
			    word_level(word));
		return false;
	});
}

// One row per registry entry, in registry order: a frame named after the
// channel holding its slider, with a picture beside "vol" and "pcm".
static void
add_rows(GtkTable *table)
{
	// Held until the end, which drops a picture that no row took.
	GtkWidget *vol_picture = GTK_WIDGET(g_object_ref_sink(
	    new_picture(TONVALE_ICON_DIR "273.png", 5)));
	GtkWidget *pcm_picture = GTK_WIDGET(g_object_ref_sink(
	    new_picture(TONVALE_ICON_DIR "431.png", 5)));
	GtkWidget *frame, *slider;
	GdkColor trough;
	int rows = 0;

	for (mixer_channel *e = channels; e != NULL;
	     e = (mixer_channel *)e->hh.next) {
		guint i = (guint)e->index;

		frame = gtk_frame_new(e->name);
		gtk_frame_set_shadow_type(GTK_FRAME(frame),
		    GTK_SHADOW_ETCHED_IN);
		if (strcmp(e->name, "vol") == 0)
			gtk_table_attach_defaults(table, vol_picture, 0, 1, i,
			    i + 1);
		if (strcmp(e->name, "pcm") == 0)
			gtk_table_attach_defaults(table, pcm_picture, 0, 1, i,
			    i + 1);
		gtk_table_attach_defaults(table, frame, 1, 4, i, i + 1);
		gdk_color_parse("#ECECEC", &trough);
		slider = channel_sliders[i] = new_level_slider(&trough);
		gtk_container_add(GTK_CONTAINER(frame), slider);
		g_signal_connect(slider, "value_changed",
		    G_CALLBACK(on_channel_changed), e);
		gtk_widget_set_size_request(mixer_window, 300, 65 * ++rows);
	}
	g_object_unref(vol_picture);
	g_object_unref(pcm_picture);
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
