#ifndef TONVALE_UI_SLIDER_H
#define TONVALE_UI_SLIDER_H

#include "app/gtk.h"

// A horizontal level slider, 0 to 100 in whole steps, as the popup and the
// Mixer window show it: marks for mute and full, the value at its left, and
// the trough in the given colour.
GtkWidget *new_level_slider(const GdkColor *trough);

#endif
