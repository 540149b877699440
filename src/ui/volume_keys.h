// The keyboard's volume keys, taken for the whole display.
#ifndef TONVALE_UI_VOLUME_KEYS_H
#define TONVALE_UI_VOLUME_KEYS_H

#include "app/gtk.h"

// Grabs the raise, lower and mute keys; those that another program already
// holds are left to it, named in one warning.
void bind_volume_keys();

// Runs the handler of a volume key that a window holding the keyboard
// received, pressed at time, and tells whether keyval was one the program
// holds. A press that keybinder has already handed on is not run again.
gboolean pass_volume_key(guint keyval, guint32 time);

#endif
