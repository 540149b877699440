// Process-wide state. Everything here lives from start-up to exit; the
// comment on each group names the file that creates or changes it.
#ifndef TONVALE_APP_STATE_H
#define TONVALE_APP_STATE_H

#include <pthread.h>

#include "app/gtk.h"
#include "app/mixer_state.h"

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

// Filled by load_settings, changed afterwards only by Save, and for the
// device path only through set_settings_device.
extern settings_record settings;

// Tray icon and its menu: src/ui/tray.cpp.
extern GtkStatusIcon *tray_icon;
extern GtkWidget *tray_menu, *view_item, *mixer_item, *settings_item,
    *separator_item, *exit_item;

// The "Output" item, with its submenu, while the menu offers one:
// src/ui/output_menu.cpp.
extern GtkWidget *output_item;

// The volume popup: src/ui/popup.cpp.
extern GtkWidget *popup_window, *vol_slider, *pcm_slider, *headphones_check;

// The Mixer window: src/ui/mixer_window.cpp. channel_sliders is indexed by
// registry index; the registry never holds more than 25 channels.
extern GtkWidget *mixer_window;
extern GtkWidget *channel_sliders[100];

// The Settings window: src/ui/settings_window.cpp.
extern GtkWidget *settings_window, *device_entry, *phoneviasysctl_check,
    *frontpanel_spin, *phonehead_spin, *out_spin, *color_sel, *font_sel;

// The level display, built at its first showing: src/ui/osd.cpp.
extern GtkWidget *osd_window, *osd_label, *osd_bar;

// 1 when the command line turns the level display off: src/app/main.cpp.
extern int no_osd;

// The error dialog while one runs: src/ui/error_dialog.cpp.
extern GtkWidget *error_dialog;

// Levels and news between the volume's owner (src/ui/volume.cpp), which
// writes what the user moves, and the poll (src/ui/tray.cpp), which reads
// the device.
extern int cur_vol, cur_pcm;
extern int vol_changed, pcm_changed;

// Whether the popup counts as shown: src/ui/popup.cpp.
extern int popup_visible;

// Held around every write of a level that the user moved:
// src/ui/volume.cpp.
extern pthread_mutex_t mixer_lock;

#endif
