#include "ui/volume_keys.h"

#include <err.h>
#include <keybinder.h>

#include "ui/osd.h"
#include "ui/volume.h"

static void
on_raise_volume_key(const char *, void *)
{
	step_volume(1);
	show_osd();
}

static void
on_lower_volume_key(const char *, void *)
{
	step_volume(-1);
	show_osd();
}

static void
on_mute_key(const char *, void *)
{
	toggle_mute();
	show_osd();
}

// taken: the grab succeeded, so the key is the program's.
struct volume_key {
	const char *name;
	KeybinderHandler handler;
	bool taken;
};

static volume_key volume_keys[] = {
	{ "XF86AudioRaiseVolume", on_raise_volume_key, false },
	{ "XF86AudioLowerVolume", on_lower_volume_key, false },
	{ "XF86AudioMute", on_mute_key, false },
};

// keybinder watches the root window alone, so it sees none of the keys
// that reach a window holding the keyboard. A key that another program
// holds stays its own here as well.
gboolean
pass_volume_key(guint keyval)
{
	for (const auto &key : volume_keys)
		if (key.taken && keyval == gdk_keyval_from_name(key.name)) {
			key.handler(key.name, NULL);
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
		key.taken = keybinder_bind(key.name, key.handler, NULL);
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
