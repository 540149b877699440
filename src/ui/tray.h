// The tray icon, its menu and the one-second poll.
#ifndef TONVALE_UI_TRAY_H
#define TONVALE_UI_TRAY_H

#include "app/gtk.h"

// Builds the icon, the menu and the timer, then runs the main loop until
// "Exit".
void build_tray();

gboolean on_poll(gpointer icon);

// A tray picture, and the icon theme's icon of the same role, which stands
// in for it when the file cannot be loaded.
struct tray_picture_role {
	const char *file;
	const char *icon_name;
};

// The tray picture for the two levels.
const tray_picture_role &tray_picture(int vol, int pcm);

#endif
