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

// The popup's showing and hiding, its one home. Shown, it is placed at the
// pointer and deiconified; hidden, it is iconified too, and counts as
// hidden. A toggle shows a hidden popup and hides a shown one.
void show_popup(GtkWidget *popup);
void hide_popup(GtkWidget *popup);
void toggle_popup(GtkWidget *popup);

// Sets the check button from the kernel's default unit, read afresh; when
// that changes its state, its handler writes the default unit.
void follow_default_unit();

// Shows on the check button, if there is one, a unit that the kernel has
// just taken as its default: active for the headphone unit, inactive for
// the output unit, as it was for any other. Writes nothing.
void show_default_unit(int unit);

// Forgets that the popup held its grab, as at start-up.
void forget_popup_grab();

#endif
