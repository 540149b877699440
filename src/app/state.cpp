#include "app/state.h"

settings_record settings;

GtkStatusIcon *tray_icon;
GtkWidget *tray_menu, *view_item, *mixer_item, *settings_item,
    *separator_item, *exit_item;
int mute_level = -1;

GtkWidget *popup_window, *vol_slider, *pcm_slider, *headphones_check;

GtkWidget *mixer_window;
GtkWidget *channel_sliders[100];

GtkWidget *settings_window, *device_entry, *phoneviasysctl_check,
    *frontpanel_spin, *phonehead_spin, *out_spin, *color_sel, *font_sel;

GtkWidget *error_dialog;

int cur_vol, cur_pcm;
int vol_changed, pcm_changed;
int popup_visible;

int default_unit;
size_t unit_len = sizeof default_unit;

pthread_mutex_t mixer_lock = PTHREAD_MUTEX_INITIALIZER;

mixer_channel *channels;
