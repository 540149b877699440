// The Mixer window: one slider per channel the device offers, following
// the device every second while it is open.
#ifndef TONVALE_UI_MIXER_WINDOW_H
#define TONVALE_UI_MIXER_WINDOW_H

#include "app/gtk.h"

void on_mixer(GtkMenuItem *item, gpointer data);
void refresh_channel_sliders();

#endif
