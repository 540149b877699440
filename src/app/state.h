// Process-wide state. Everything here lives from start-up to exit; the
// comment on each group names the file that creates or changes it.
#ifndef TONVALE_APP_STATE_H
#define TONVALE_APP_STATE_H

#include <pthread.h>
#include <stddef.h>

#include <set>
#include <string>

#include "app/gtk.h"

struct settings_record {
	char rcfile[255];   // settings file path; set once by compose_rcfile
	char device[55];    // mixer device path
	int frontpanel;	    // shown by the Settings window, never stored
	int phonehead;	    // headphone unit
	int out;	    // normal output unit
	GdkColor color;	    // window background
	char font[100];	    // default font of the process
	int phoneviasysctl; // headphone switching; on only when 1
};

struct mixer_channel;

// Filled by load_settings, changed afterwards only by Save.
extern settings_record settings;

// The one way to change settings.device: a path that does not fit is
// refused (false) and the old one stays. Each change is counted in
// device_changes, which tells the mixer layer to resolve the path again.
bool set_settings_device(const char *device);
extern unsigned device_changes;

// Tray icon and its menu: src/ui/tray.cpp. mute_level is the level of vol
// that a middle click muted, or -1.
extern GtkStatusIcon *tray_icon;
extern GtkWidget *tray_menu, *view_item, *mixer_item, *settings_item,
    *separator_item, *exit_item;
extern int mute_level;

// The volume popup: src/ui/popup.cpp. popup_grabbed is 1 while the popup
// holds the pointer and the keyboard.
extern GtkWidget *popup_window, *vol_slider, *pcm_slider, *headphones_check;
extern int popup_grabbed;

// The Mixer window: src/ui/mixer_window.cpp. channel_sliders is indexed by
// registry index; the registry never holds more than 25 channels.
extern GtkWidget *mixer_window;
extern GtkWidget *channel_sliders[100];

// The Settings window: src/ui/settings_window.cpp.
extern GtkWidget *settings_window, *device_entry, *phoneviasysctl_check,
    *frontpanel_spin, *phonehead_spin, *out_spin, *color_sel, *font_sel;

// The error dialog while one runs: src/ui/error_dialog.cpp.
extern GtkWidget *error_dialog;

// The picture files that could not be loaded, each reported once:
// src/ui/widgets.cpp.
extern std::set<std::string> unloadable_pictures;

// Levels and news between the popup sliders (src/ui/popup.cpp) and the poll
// (src/ui/tray.cpp); popup_visible is set by the tray's click handler and
// cleared by either file when the popup hides.
extern int cur_vol, cur_pcm;
extern int vol_changed, pcm_changed;
extern int popup_visible;

// Last value returned by hw.snd.default_unit, and its length word:
// src/mixer/default_unit.cpp.
extern int default_unit;
extern size_t unit_len;

// Held by the popup slider handlers around their device write:
// src/ui/popup.cpp.
extern pthread_mutex_t mixer_lock;

// The channel registry: src/mixer/channels.cpp.
extern mixer_channel *channels;

#endif
