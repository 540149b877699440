#include "ui/popup.h"

#include <errno.h>
#include <stdio.h>

#include "app/state.h"
#include "mixer/default_unit.h"
#include "mixer/levels.h"
#include "ui/error_dialog.h"
#include "ui/widgets.h"

static gboolean
on_focus_out(GtkWidget *widget, GdkEventFocus *, gpointer)
{
	gtk_widget_hide(widget);
	gtk_window_iconify(GTK_WINDOW(widget));
	popup_visible = 0;
	return FALSE;
}

// Runs on every change of the slider's value, also when the poll sets it:
// the level is written and the next tick redraws the tray picture.
static void
write_slider(GtkWidget *slider, const char *name, int *cur, int *changed)
{
	*cur = (int)gtk_range_get_value(GTK_RANGE(slider));
	pthread_mutex_lock(&mixer_lock);
	write_level(name, *cur);
	pthread_mutex_unlock(&mixer_lock);
	*changed = 1;
}

static void
on_vol_changed(GtkRange *, gpointer)
{
	write_slider(vol_slider, "vol", &cur_vol, &vol_changed);
}

static void
on_pcm_changed(GtkRange *, gpointer)
{
	write_slider(pcm_slider, "pcm", &cur_pcm, &pcm_changed);
}

// GTK toggles the button before this runs, so the state is the new one,
// also when the program set it from the kernel.
static void
on_headphones_clicked(GtkButton *, gpointer)
{
	int unit = gtk_toggle_button_get_active(
	    GTK_TOGGLE_BUTTON(headphones_check)) ? settings.phonehead :
	    settings.out;

	if (set_default_unit(unit) < 0)
		report_unit_write_error(GTK_WINDOW(popup_window));
}

void
apply_font(const char *font_name)
{
	g_object_set(gtk_settings_get_default(), "gtk-font-name", font_name,
	    NULL);
}

static void
set_up_window(GtkWindow *window)
{
	g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out),
	    NULL);
	gtk_container_set_border_width(GTK_CONTAINER(window), 10);
	gtk_window_set_resizable(window, FALSE);
	gtk_window_set_decorated(window, FALSE);
	gtk_widget_set_size_request(GTK_WIDGET(window), 280, 200);
	gtk_window_set_transient_for(window, NULL);
	gtk_window_set_position(window, GTK_WIN_POS_MOUSE);
	gtk_window_set_skip_taskbar_hint(window, TRUE);
	gtk_window_stick(window);
	gtk_widget_modify_bg(GTK_WIDGET(window), GTK_STATE_NORMAL,
	    &settings.color);
}

void
build_popup()
{
	GtkWidget *table, *vol_frame, *pcm_frame;
	GtkTable *grid;
	GdkColor trough;

	popup_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	set_up_window(GTK_WINDOW(popup_window));
	table = gtk_table_new(3, 2, FALSE);
	grid = GTK_TABLE(table);
	gtk_table_set_row_spacings(grid, 5);
	gtk_table_set_col_spacings(grid, 5);
	gtk_container_add(GTK_CONTAINER(popup_window), table);
	vol_frame = gtk_frame_new("Volume");
	apply_font(settings.font);
	gtk_frame_set_shadow_type(GTK_FRAME(vol_frame), GTK_SHADOW_ETCHED_IN);
	pcm_frame = gtk_frame_new("Master");
	gtk_frame_set_shadow_type(GTK_FRAME(pcm_frame), GTK_SHADOW_ETCHED_IN);
	gtk_table_attach_defaults(grid, new_picture(TONVALE_ICON_DIR "273.png", 10),
	    0, 1, 0, 1);
	gtk_table_attach_defaults(grid, new_picture(TONVALE_ICON_DIR "431.png", 10),
	    0, 1, 1, 2);
	gtk_table_attach_defaults(grid, vol_frame, 1, 4, 0, 1);
	gtk_table_attach_defaults(grid, pcm_frame, 1, 4, 1, 2);
	if (settings.phoneviasysctl == 1) {
		headphones_check =
		    gtk_check_button_new_with_label("Head Phones enable");
		gtk_table_attach_defaults(grid,
		    new_picture(TONVALE_ICON_DIR "430.png", 10), 0, 1, 2, 3);
		gtk_table_attach_defaults(grid, headphones_check, 1, 2, 2, 3);
	} else
		gtk_widget_set_size_request(popup_window, 280, 150);
	gdk_color_parse("#ECECEC", &trough);
	vol_slider = new_level_slider(&trough);
	pcm_slider = new_level_slider(&trough);
	gtk_container_add(GTK_CONTAINER(vol_frame), vol_slider);
	gtk_container_add(GTK_CONTAINER(pcm_frame), pcm_slider);
}

// Setting the button from the kernel emits "clicked" when the state
// changes, so a default unit of 1 at start-up is written again as the
// headphone unit before the popup is ever shown.
void
connect_popup()
{
	g_signal_connect(pcm_slider, "value_changed",
	    G_CALLBACK(on_pcm_changed), NULL);
	g_signal_connect(vol_slider, "value_changed",
	    G_CALLBACK(on_vol_changed), NULL);
	if (settings.phoneviasysctl != 1)
		return;
	g_signal_connect(headphones_check, "clicked",
	    G_CALLBACK(on_headphones_clicked), headphones_check);
	if (read_default_unit() < 0) {
		printf("%d\n", errno);
		fflush(stdout);
	}
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(headphones_check),
	    default_unit == 1);
}
