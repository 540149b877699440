#include "app/state.h"

#include <string.h>

#include "app/text.h"

settings_record settings;
// The first path is news to the mixer layer too.
unsigned device_changes = 1;

// The field is cleared past the terminator, so that it holds nothing of an
// earlier, longer path.
bool
set_settings_device(const char *device)
{
	char fresh[sizeof settings.device] = {};

	if (!copy_text(fresh, sizeof fresh, device))
		return false;
	memcpy(settings.device, fresh, sizeof fresh);
	device_changes++;
	return true;
}

const char *
configured_device()
{
	return settings.device;
}

GtkStatusIcon *tray_icon;
GtkWidget *tray_menu, *view_item, *mixer_item, *settings_item, *separator_item,
    *exit_item;
GtkWidget *output_item;

GtkWidget *popup_window, *vol_slider, *pcm_slider, *headphones_check;

GtkWidget *mixer_window;
GtkWidget *channel_sliders[100];

GtkWidget *settings_window, *device_entry, *phoneviasysctl_check,
    *frontpanel_spin, *phonehead_spin, *out_spin, *color_sel, *font_sel;

GtkWidget *osd_window, *osd_label, *osd_bar;
int no_osd;

GtkWidget *error_dialog;

int cur_vol, cur_pcm;
int vol_changed, pcm_changed;
int popup_visible;

int default_unit;
size_t unit_len = sizeof default_unit;

pthread_mutex_t mixer_lock = PTHREAD_MUTEX_INITIALIZER;

mixer_channel *channels;
