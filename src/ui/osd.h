// The level display: a small window near the tray icon that tells the
// level of "Volume" after a volume key, or the wheel or the middle button
// on the icon, where no popup or Mixer window shows the level already.
#ifndef TONVALE_UI_OSD_H
#define TONVALE_UI_OSD_H

#include "app/gtk.h"

// Shows the level vol has on the device now and hides it about 1.5 s after
// the last showing; a showing while it is up tells the new level in the
// same window and starts the time afresh. Nothing shows after --no-osd,
// while the popup is shown, or when vol cannot be read.
void show_osd();

// Hides the display at once, as the popup does when it comes up.
void hide_osd();

// Where a display of width by height goes, with the icon where the tray
// put it (or NULL): in a work area that the window manager tells (known),
// at the icon by the popup's rules, clear of it across its panel. Where no
// work area is known, area is the icon's monitor and nothing tells where
// its panels lie: the display goes above the monitor's bottom edge, off
// the icon's row (or column) of the screen, where its panel lies.
GdkRectangle osd_place(const GdkRectangle &area, bool known,
    const GdkRectangle *icon, GtkOrientation panel, gint width, gint height);

#endif
