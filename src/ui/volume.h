// The volume's one home. The popup's and the Mixer window's sliders, the
// wheel and the middle button on the tray icon, and the volume keys only
// turn their events into these calls; each move the user makes is one
// write to the device.
#ifndef TONVALE_UI_VOLUME_H
#define TONVALE_UI_VOLUME_H

#include "app/gtk.h"

// The "value_changed" handlers of the popup's "Volume" and "Master"
// sliders, which connect_popup connects.
void on_vol_changed(GtkRange *range, gpointer data);
void on_pcm_changed(GtkRange *range, gpointer data);

// Writes the level of the named channel that the user set, and tells the
// poll when it is vol or pcm.
void set_level(const char *name, int level);

// Both move vol from the level on the device: a step of 5 up (direction 1)
// or down (-1) within 0..100, and a mute that the next toggle restores while
// vol still reads 0.
void step_volume(int direction);
void toggle_mute();

// Sets the popup's sliders to the levels read from the device.
void show_levels(int vol, int pcm);

// Forgets a muted level, as at start-up.
void forget_mute();

#endif
