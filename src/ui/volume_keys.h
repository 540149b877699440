// The keyboard's volume keys, taken for the whole display.
#ifndef TONVALE_UI_VOLUME_KEYS_H
#define TONVALE_UI_VOLUME_KEYS_H

// Grabs the raise, lower and mute keys, and has the popup pass them on while
// it holds the keyboard; those that another program already holds are left
// to it, named in one warning.
void bind_volume_keys();

#endif
