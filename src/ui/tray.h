// The tray icon, its menu and the one-second poll.
#ifndef TONVALE_UI_TRAY_H
#define TONVALE_UI_TRAY_H

#include <string>

#include "app/gtk.h"

// Builds the icon, the menu and the timer, then runs the main loop until
// "Exit".
void build_tray();

gboolean on_poll(gpointer icon);

// Both move vol through the "Volume" slider, from the level on the device:
// a step of 5 up (direction 1) or down (-1) within 0..100, and a mute that
// the next toggle restores while vol still reads 0.
void step_volume(int direction);
void toggle_mute();

// A tray picture, and the icon theme's icon of the same role, which stands
// in for it when the file cannot be loaded.
struct tray_picture_role {
	const char *file;
	const char *icon_name;
};

// The tray picture for the two levels.
const tray_picture_role &tray_picture(int vol, int pcm);

// The tooltip for the two levels: "Volume 40%, Master muted".
std::string tray_tooltip(int vol, int pcm);

#endif
