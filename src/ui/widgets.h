#ifndef TONVALE_UI_WIDGETS_H
#define TONVALE_UI_WIDGETS_H

#include "app/gtk.h"

// A horizontal level slider, 0 to 100 in whole steps, as the popup and the
// Mixer window show it: marks for mute and full, the value at its left, and
// the trough in the given colour.
GtkWidget *new_level_slider(const GdkColor *trough);

// A picture loaded from file. The pixel size counts for named icons only,
// so a picture file shows at its own size.
GtkWidget *new_picture(const char *file, int pixel_size);

// A top-level window of a fixed size, centred, in the settings' colour.
GtkWidget *new_window(const char *title, guint border, gint width,
    gint height);

// Makes Escape in the window close it as the window manager's close does.
void close_on_escape(GtkWidget *window);

#endif
