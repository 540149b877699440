#include "ui/widgets.h"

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
