#include "ui/tray.h"

#include <stdio.h>

#include "app/state.h"
#include "mixer/levels.h"
#include "ui/mixer_window.h"
#include "ui/osd.h"
#include "ui/output_menu.h"
#include "ui/popup.h"
#include "ui/settings_window.h"
#include "ui/volume.h"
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

static bool tooltip_wanted = true;

void
let_the_tooltip_show(bool show)
{
	tooltip_wanted = show;
	if (tray_icon != NULL)
		gtk_status_icon_set_has_tooltip(tray_icon, show);
}

// The tooltip for the two levels: "Volume 40%, Master muted". A new text
// turns a status icon's tooltip on, so it is turned off again at once
// where it is to stay off.
static void
set_tray_tooltip(GtkStatusIcon *icon, int vol, int pcm)
{
	char vol_part[32], pcm_part[32], tip[80];

	describe_level(vol_part, sizeof vol_part, "Volume", vol);
	describe_level(pcm_part, sizeof pcm_part, "Master", pcm);
	snprintf(tip, sizeof tip, "%s, %s", vol_part, pcm_part);
	gtk_status_icon_set_tooltip_text(icon, tip);
	if (!tooltip_wanted)
		gtk_status_icon_set_has_tooltip(icon, FALSE);
}

// The picture follows the levels as the poll left them; the tooltip tells
// what the sliders show, which differs only for a level above 100.
static void
draw_tray(GtkStatusIcon *icon)
{
	set_tray_picture(icon, tray_picture(cur_vol, cur_pcm));
	set_tray_tooltip(icon, MIN(cur_vol, 100), MIN(cur_pcm, 100));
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
	refresh_output_menu();
	gtk_menu_popup(GTK_MENU(menu), NULL, NULL,
	    gtk_status_icon_position_menu, icon, button, activate_time);
}

// The check button follows the kernel at every click.
static void
on_tray_activate(GtkStatusIcon *, gpointer popup)
{
	toggle_popup(GTK_WIDGET(popup));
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
	show_levels(cur_vol, cur_pcm);
	draw_tray(GTK_STATUS_ICON(icon));
	vol_changed = 0;
	pcm_changed = 0;
	return TRUE;
}

static gboolean
on_tray_scroll(GtkStatusIcon *, GdkEventScroll *event, gpointer)
{
	if (event->direction == GDK_SCROLL_UP)
		step_volume(1);
	else if (event->direction == GDK_SCROLL_DOWN)
		step_volume(-1);
	else
		return TRUE;
	show_osd();
	return TRUE;
}

static gboolean
on_tray_button_press(GtkStatusIcon *, GdkEventButton *event, gpointer)
{
	if (event->button != 2 || event->type != GDK_BUTTON_PRESS)
		return FALSE;
	toggle_mute();
	show_osd();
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
	set_tray_tooltip(tray_icon, cur_vol, cur_pcm);
	build_menu();
	connect_tray();
	connect_popup();
	fill_menu();
	bind_volume_keys();
	g_timeout_add_seconds(1, on_poll, tray_icon);
	gtk_main();
}
