// The volume popup: the "Volume" and "Master" sliders and, with headphone
// switching on at start-up, the "Head Phones enable" check button.
#ifndef TONVALE_UI_POPUP_H
#define TONVALE_UI_POPUP_H

#include "app/gtk.h"

void build_popup();
void connect_popup();

// Moves the popup, before it is shown, to the pointer: inside the work
// area and off the tray icon.
void place_popup(GtkWidget *popup);

// Where a popup of width by height goes for the pointer at (x, y): centred
// on the pointer, moved into the work area, and where it would cover the
// icon, beside it on the work area's side, across a panel of the given
// orientation. icon may be NULL.
GdkRectangle popup_place(const GdkRectangle &area, const GdkRectangle *icon,
    GtkOrientation panel, gint x, gint y, gint width, gint height);

// Hides and iconifies the popup, which then no longer counts as shown.
void hide_popup(GtkWidget *popup);

// Makes font_name the default font of every widget of the process.
void apply_font(const char *font_name);

#endif
