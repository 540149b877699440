#include "ui/widgets.h"

#include <gdk/gdkkeysyms.h>

#include "app/state.h"

GtkWidget *
new_level_slider(const GdkColor *trough)
{
	GtkWidget *slider = gtk_hscale_new_with_range(0, 100, 1);
	GtkScale *scale = GTK_SCALE(slider);

	gtk_scale_set_digits(scale, 0);
	gtk_widget_modify_bg(slider, GTK_STATE_ACTIVE, trough);
	gtk_scale_add_mark(scale, 0, GTK_POS_BOTTOM,
	    "<span color='Red' size='small'>Mute</span>");
	gtk_scale_add_mark(scale, 100, GTK_POS_BOTTOM,
	    "<span color='Blue' size='small'>Hight</span>");
	gtk_range_set_update_policy(GTK_RANGE(slider), GTK_UPDATE_CONTINUOUS);
	gtk_scale_set_value_pos(scale, GTK_POS_LEFT);
	return slider;
}

GtkWidget *
new_picture(const char *file, int pixel_size)
{
	GtkWidget *image = gtk_image_new_from_file(file);

	gtk_image_set_pixel_size(GTK_IMAGE(image), pixel_size);
	return image;
}

GtkWidget *
new_window(const char *title, guint border, gint width, gint height)
{
	GtkWidget *widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	GtkWindow *window = GTK_WINDOW(widget);

	gtk_window_set_title(window, title);
	gtk_container_set_border_width(GTK_CONTAINER(window), border);
	gtk_window_set_resizable(window, FALSE);
	gtk_widget_set_size_request(widget, width, height);
	gtk_window_set_position(window, GTK_WIN_POS_CENTER);
	gtk_widget_modify_bg(widget, GTK_STATE_NORMAL, &settings.color);
	return widget;
}

// Escape sends the window the delete event that the window manager's close
// sends, so that both do the same.
static gboolean
on_escape_key(GtkWidget *widget, GdkEventKey *event, gpointer)
{
	GdkEvent *close;

	if (event->keyval != GDK_KEY_Escape)
		return FALSE;
	close = gdk_event_new(GDK_DELETE);
	close->any.window =
	    GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
	close->any.send_event = TRUE;
	gtk_main_do_event(close);
	gdk_event_free(close);
	return TRUE;
}

void
close_on_escape(GtkWidget *window)
{
	g_signal_connect(window, "key-press-event", G_CALLBACK(on_escape_key),
	    NULL);
}
