// The Settings window: device path, headphone switching and its units,
// window colour and font; "Save" stores them and "Close" drops the edits.
#ifndef TONVALE_UI_SETTINGS_WINDOW_H
#define TONVALE_UI_SETTINGS_WINDOW_H

#include "app/gtk.h"

void on_settings(GtkMenuItem *item, gpointer data);
void save_settings(GtkButton *button, gpointer data);

#endif
