#ifndef TONVALE_UI_WIDGETS_H
#define TONVALE_UI_WIDGETS_H

#include "app/gtk.h"

// Gives a widget the name a screen reader reads for it, where the screen
// shows none of its own or shows it elsewhere; what is drawn stays as it is.
void set_accessible_name(GtkWidget *widget, const char *name);

// A horizontal level slider, 0 to 100 in whole steps, as the popup and the
// Mixer window show it: marks for mute and full in colours that stand out
// on settings.color, the value at its left, and a light trough. It runs
// from left to right whatever the locale's direction. The up keys and the
// wheel's up raise the level, as the right keys do. A screen reader reads
// the level as its value, and as its name what set_accessible_name gives.
GtkWidget *new_level_slider();

// Sets a level slider to a level the program read, with handler held back,
// so that nothing is written for a move the user did not make.
void show_on_slider(GtkWidget *slider, GCallback handler, int level);

// A picture file, or NULL when it cannot be loaded; the first failure of
// each file is reported with its reason.
GdkPixbuf *load_picture(const char *file);

// Reports each picture that cannot be loaded again, as at start-up.
void forget_unloadable_pictures();

// Shows a picture file in image, GTK's missing-image picture when it cannot
// be loaded.
void show_picture(GtkWidget *image, const char *file);

// A picture loaded from file, as show_picture shows it. The pixel size
// counts for named icons only, so a picture file shows at its own size.
GtkWidget *new_picture(const char *file, int pixel_size);

// A top-level window of a fixed size, centred, in the settings' colour.
GtkWidget *new_window(const char *title, guint border, gint width, gint height);

// A window's fixed size holds its child in the default theme and font; a
// theme or a font that needs more room would cut the child off. Where the
// child does not fit the fixed size, with the window's border eaten up if
// need be, the size grows to the child and its border.
void fit_child(GtkWidget *window);

// Makes Escape in the window close it as the window manager's close does.
void close_on_escape(GtkWidget *window);

// Gives the text that lies on the window's background, settings.color,
// the colour that stands out on it: frame labels, slider values, marks
// and check buttons stay readable whatever the theme's own text colour.
void paint_text(GtkWidget *window);

// One channel's level as the tooltip and the level display tell it:
// "Volume 40%" or, at 0, "Volume muted".
void describe_level(char *text, size_t size, const char *channel, int level);

// Makes font_name the default font of every widget of the process.
void apply_font(const char *font_name);

// Gives the windows the colour and the font that settings holds, at once.
void restyle_windows();

#endif
