#include "ui/tray.h"

#include "app/state.h"
#include "mixer/default_unit.h"
#include "mixer/levels.h"
#include "ui/error_dialog.h"
#include "ui/mixer_window.h"
#include "ui/popup.h"
#include "ui/settings_window.h"
#include "ui/volume_keys.h"
#include "ui/widgets.h"

static const tray_picture_role muted = { TONVALE_ICON_DIR "1.png",
	"audio-volume-muted" };
static const tray_picture_role medium = { TONVALE_ICON_DIR "2.png",
	"audio-volume-medium" };
static const tray_picture_role high = { TONVALE_ICON_DIR "3.png",
	"audio-volume-high" };

const tray_picture_role &
tray_picture(int vol, int pcm)
{
	if (vol == 0 || pcm == 0)
		return muted;
	if (vol > 50 && pcm > 50)
		return high;
	return medium;
}

// A picture that cannot be loaded would leave the icon a pixel wide, out
// of reach of the mouse: the theme's icon of the same role stands in.
// The file is loaded afresh at every call, as it may come back.
static void
set_tray_picture(GtkStatusIcon *icon, const tray_picture_role &picture)
{
	GdkPixbuf *pixbuf = load_picture(picture.file);

	if (pixbuf == NULL) {
		gtk_status_icon_set_from_icon_name(icon, picture.icon_name);
		return;
	}
	gtk_status_icon_set_from_pixbuf(icon, pixbuf);
	g_object_unref(pixbuf);
}

static std::string
describe_level(const char *channel, int level)
{
	return std::string(channel) +
	    (level == 0 ? " muted" : " " + std::to_string(level) + "%");
}

std::string
tray_tooltip(int vol, int pcm)
{
	return describe_level("Volume", vol) + ", " +
	    describe_level("Master", pcm);
}

// The picture follows the levels as the poll left them; the tooltip tells
// what the sliders show, which differs only for a level above 100.
static void
draw_tray(GtkStatusIcon *icon)
{
	int vol = (int)gtk_range_get_value(GTK_RANGE(vol_slider));
	int pcm = (int)gtk_range_get_value(GTK_RANGE(pcm_slider));

	set_tray_picture(icon, tray_picture(cur_vol, cur_pcm));
	gtk_status_icon_set_tooltip_text(icon, tray_tooltip(vol, pcm).c_str());
}

static void
show_popup(GtkWidget *popup)
{
	place_popup(popup);
	gtk_widget_show_all(popup);
	gtk_window_deiconify(GTK_WINDOW(popup));
	popup_visible = 1;
}

static void
on_view(GtkMenuItem *, gpointer popup)
{
	show_popup(GTK_WIDGET(popup));
}

// glibc's <stdlib.h> declares an on_exit of its own; this one is an
// overload and is connected through a cast to its type.
static void
on_exit(GtkMenuItem *, gpointer)
{
	gtk_main_quit();
}

static void
on_tray_popup_menu(GtkStatusIcon *icon, guint button, guint activate_time,
    gpointer menu)
{
	gtk_menu_popup(GTK_MENU(menu), NULL, NULL,
	    gtk_status_icon_position_menu, icon, button, activate_time);
}

// The check button follows the kernel at every click; when that changes its
// state, its handler writes the default unit.
static void
follow_default_unit()
{
	if (read_default_unit() < 0)
		show_unit_error(GTK_WINDOW(popup_window));
	if (headphones_check != NULL)
		gtk_toggle_button_set_active(
		    GTK_TOGGLE_BUTTON(headphones_check), default_unit == 1);
}

static void
on_tray_activate(GtkStatusIcon *, gpointer data)
{
	GtkWidget *popup = GTK_WIDGET(data);

	if (popup_visible == 1) {
		// Shown first on purpose, as on the way in: both ways leave
		// every child shown, ready for the next show.
		gtk_widget_show_all(popup);
		hide_popup(popup);
	} else
		show_popup(popup);
	if (settings.phoneviasysctl == 1)
		follow_default_unit();
}

gboolean
on_poll(gpointer icon)
{
	int old_vol = cur_vol, old_pcm = cur_pcm;
	int level;

	// A failed read keeps the level last known: taken as 0, it would move
	// the slider, whose handler would write the 0 to the device.
	if ((level = try_read_level("vol")) != -1)
		cur_vol = level;
	if ((level = try_read_level("pcm")) != -1)
		cur_pcm = level;
	if (mixer_window != NULL)
		refresh_channel_sliders();
	if (cur_vol == old_vol && cur_pcm == old_pcm && vol_changed != 1 &&
	    pcm_changed != 1)
		return TRUE;
	// Not blocked: a slider that moves writes its level back once, the
	// left level on both sides, and may set cur_vol or cur_pcm again.
	gtk_range_set_value(GTK_RANGE(vol_slider), cur_vol);
	gtk_range_set_value(GTK_RANGE(pcm_slider), cur_pcm);
	draw_tray(GTK_STATUS_ICON(icon));
	vol_changed = 0;
	pcm_changed = 0;
	return TRUE;
}

// Every change below moves the "Volume" slider, whose handler writes the
// level under the lock, so the next tick redraws as after a drag. Until that
// tick the slider may still show a stale value, which the device has left
// behind: it takes the level read first, so that moving it on writes even
// when the stale value is the new level.
static void
move_volume(int level, int to)
{
	gtk_range_set_value(GTK_RANGE(vol_slider), level);
	gtk_range_set_value(GTK_RANGE(vol_slider), CLAMP(to, 0, 100));
}

// A failed read moves nothing: a step from 0 would write a level the user
// never had.
void
step_volume(int direction)
{
	int level = try_read_level("vol");

	if (level == -1)
		return;
	level = MIN(level, 100);
	move_volume(level, level + 5 * direction);
}

// The OSS mixer has no mute switch: a mute remembers the level and sets 0.
// Unmuting restores it only while vol still reads 0; a level that another
// program set meanwhile is muted in turn.
void
toggle_mute()
{
	int level = try_read_level("vol");

	if (level == -1)
		return;
	level = MIN(level, 100);
	if (mute_level != -1 && level == 0) {
		move_volume(level, mute_level);
		mute_level = -1;
	} else {
		mute_level = level;
		move_volume(level, 0);
	}
}

static gboolean
on_tray_scroll(GtkStatusIcon *, GdkEventScroll *event, gpointer)
{
	if (event->direction == GDK_SCROLL_UP)
		step_volume(1);
	else if (event->direction == GDK_SCROLL_DOWN)
		step_volume(-1);
	return TRUE;
}

static gboolean
on_tray_button_press(GtkStatusIcon *, GdkEventButton *event, gpointer)
{
	if (event->button != 2 || event->type != GDK_BUTTON_PRESS)
		return FALSE;
	toggle_mute();
	return TRUE;
}

static void
build_menu()
{
	tray_menu = gtk_menu_new();
	view_item = gtk_menu_item_new_with_label("View");
	mixer_item = gtk_menu_item_new_with_label("Mixer");
	settings_item = gtk_menu_item_new_with_label("Settings");
	separator_item = gtk_separator_menu_item_new();
	exit_item = gtk_menu_item_new_with_label("Exit");
}

static void
connect_tray()
{
	g_signal_connect(view_item, "activate", G_CALLBACK(on_view),
	    popup_window);
	g_signal_connect(mixer_item, "activate", G_CALLBACK(on_mixer),
	    popup_window);
	g_signal_connect(settings_item, "activate", G_CALLBACK(on_settings),
	    popup_window);
	g_signal_connect(exit_item, "activate",
	    G_CALLBACK(static_cast<void (*)(GtkMenuItem *, gpointer)>(on_exit)),
	    NULL);
	g_signal_connect(tray_icon, "activate", G_CALLBACK(on_tray_activate),
	    popup_window);
	g_signal_connect(tray_icon, "popup-menu",
	    G_CALLBACK(on_tray_popup_menu), tray_menu);
	g_signal_connect(tray_icon, "scroll-event", G_CALLBACK(on_tray_scroll),
	    NULL);
	g_signal_connect(tray_icon, "button-press-event",
	    G_CALLBACK(on_tray_button_press), NULL);
}

static void
fill_menu()
{
	GtkMenuShell *shell = GTK_MENU_SHELL(tray_menu);

	gtk_menu_shell_append(shell, view_item);
	gtk_menu_shell_append(shell, mixer_item);
	gtk_menu_shell_append(shell, settings_item);
	gtk_menu_shell_append(shell, separator_item);
	gtk_menu_shell_append(shell, exit_item);
	gtk_widget_show_all(tray_menu);
}

void
build_tray()
{
	tray_icon = gtk_status_icon_new();
	set_tray_picture(tray_icon, muted);
	gtk_status_icon_set_tooltip_text(tray_icon,
	    tray_tooltip(cur_vol, cur_pcm).c_str());
	build_menu();
	connect_tray();
	connect_popup();
	fill_menu();
	bind_volume_keys();
	g_timeout_add_seconds(1, on_poll, tray_icon);
	gtk_main();
}
