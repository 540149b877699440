// The menu's "Output" item: a submenu of the sound units that can play,
// the kernel's default unit checked, choosing one making it the default.
#ifndef TONVALE_UI_OUTPUT_MENU_H
#define TONVALE_UI_OUTPUT_MENU_H

// Builds the item afresh from /dev/sndstat and hw.snd.default_unit, read
// now, after "Mixer" in tray_menu. Where there are fewer than two units to
// choose from, or the default unit cannot be read, the menu has no such
// item.
void refresh_output_menu();

#endif
