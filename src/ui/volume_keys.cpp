#include "ui/volume_keys.h"

#include <err.h>
#include <keybinder.h>

#include "ui/osd.h"
#include "ui/volume.h"

static void
raise_volume()
{
	step_volume(1);
	show_osd();
}

static void
lower_volume()
{
	step_volume(-1);
	show_osd();
}

static void
mute_volume()
{
	toggle_mute();
	show_osd();
}

// taken: the grab succeeded, so the key is the program's.
struct volume_key {
	const char *name;
	void (*act)();
	bool taken;
};

static volume_key volume_keys[] = {
	{ "XF86AudioRaiseVolume", raise_volume, false },
	{ "XF86AudioLowerVolume", lower_volume, false },
	{ "XF86AudioMute", mute_volume, false },
};

// The time of the last press that keybinder handed on. A press that
// reaches the root window just before the popup takes the keyboard is read
// after it: keybinder's filter on the root window takes it, and GDK then
// hands the same event on to the window holding the keyboard.
static guint32 bound_press_time;

static void
on_bound_key(const char *, void *key)
{
	bound_press_time = keybinder_get_current_event_time();
	((const volume_key *)key)->act();
}

// keybinder watches the root window alone, so it sees none of the keys
// that reach a window holding the keyboard. A key that another program
// holds stays its own here as well.
gboolean
pass_volume_key(guint keyval, guint32 time)
{
	for (const auto &key : volume_keys)
		if (key.taken && keyval == gdk_keyval_from_name(key.name)) {
			if (time == GDK_CURRENT_TIME ||
			    time != bound_press_time)
				key.act();
			return TRUE;
		}
	return FALSE;
}

static void
on_grab_warning(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
}

// keybinder waits for the X server's answer to each grab, so a key that
// another client holds is refused here and not later; it also warns once
// for every such key, which the one line below says instead.
void
bind_volume_keys()
{
	// Room for every name, each after ", ".
	char refused[sizeof "XF86AudioRaiseVolume, " *
	    G_N_ELEMENTS(volume_keys)] = "";
	guint quiet;

	keybinder_init();
	quiet =
	    g_log_set_handler(NULL, G_LOG_LEVEL_WARNING, on_grab_warning, NULL);
	for (auto &key : volume_keys) {
		key.taken = keybinder_bind(key.name, on_bound_key, &key);
		if (key.taken)
			continue;
		if (refused[0] != '\0')
			g_strlcat(refused, ", ", sizeof refused);
		g_strlcat(refused, key.name, sizeof refused);
	}
	g_log_remove_handler(NULL, quiet);
	if (refused[0] != '\0')
		warnx("cannot grab %s", refused);
}
