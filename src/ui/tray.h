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

// Turns the tray icon's tooltip on or off. The pointer is on the icon as
// its click brings up the popup or its wheel the level display, and the
// tooltip, which tells the same levels, would come up over them: it stays
// off while either is shown, also when a tick gives it new levels.
void let_the_tooltip_show(bool show);

#endif
