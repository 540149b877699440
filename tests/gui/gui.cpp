#include "gui.h"

#include "app/settings_file.h"
#include "app/state.h"
#include "mixer/channels.h"
#include "mixer/levels.h"
#include "ui/osd.h"
#include "ui/popup.h"
#include "ui/volume.h"
#include "ui/widgets.h"

#include <gdk/gdkkeysyms.h>

void
settle()
{
	while (gtk_events_pending())
		gtk_main_iteration();
}

void
settle_size(GtkWidget *window)
{
	GtkRequisition want;
	GtkAllocation have;

	for (int tries = 0; tries < 200; tries++) {
		gdk_display_sync(gtk_widget_get_display(window));
		settle();
		gtk_widget_size_request(window, &want);
		gtk_widget_get_allocation(window, &have);
		if (have.width >= want.width && have.height >= want.height)
			return;
		g_usleep(10000);
	}
}

static gboolean
answer(gpointer data)
{
	gchar *text = NULL;

	if (error_dialog == NULL)
		return TRUE;
	g_object_get(error_dialog, "text", &text, NULL);
	*static_cast<std::string *>(data) = text != NULL ? text : "";
	g_free(text);
	gtk_dialog_response(GTK_DIALOG(error_dialog), GTK_RESPONSE_CLOSE);
	return FALSE;
}

void
answer_error_dialog(std::string *text)
{
	g_timeout_add(20, answer, text);
}

static void
destroy(GtkWidget **widget)
{
	if (*widget != NULL)
		gtk_widget_destroy(*widget);
	*widget = NULL;
}

void
reset_program_state()
{
	hide_osd();
	destroy(&osd_window);
	osd_label = osd_bar = NULL;
	no_osd = 0;
	destroy(&popup_window);
	destroy(&mixer_window);
	destroy(&settings_window);
	// A menu stays floating inside its own popup window: only a sunk
	// reference lets the destroy free it.
	if (tray_menu != NULL)
		g_object_ref_sink(tray_menu);
	GtkWidget *menu = tray_menu;
	destroy(&tray_menu);
	output_item = NULL;
	if (menu != NULL)
		g_object_unref(menu);
	vol_slider = pcm_slider = headphones_check = NULL;
	if (tray_icon != NULL) {
		// The poll of an earlier run must not tick on.
		while (g_source_remove_by_user_data(tray_icon))
			;
		g_object_unref(tray_icon);
	}
	tray_icon = NULL;
	clear_channels();
	settle();
	cur_vol = cur_pcm = vol_changed = pcm_changed = popup_visible = 0;
	forget_popup_grab();
	default_unit = 0;
	forget_mute();
	forget_sides();
	forget_unloadable_pictures();
	settings = settings_record{};
	load_settings();
}

void
press_escape(GtkWidget *window)
{
	GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);

	event->key.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(window)));
	event->key.keyval = GDK_KEY_Escape;
	gtk_main_do_event(event);
	gdk_event_free(event);
	settle();
}

void
set_root_cardinals(const char *name, const std::vector<long> &values)
{
	GdkWindow *root = gdk_get_default_root_window();
	GdkAtom property = gdk_atom_intern(name, FALSE);

	if (values.empty())
		gdk_property_delete(root, property);
	else
		gdk_property_change(root, property,
		    gdk_atom_intern("CARDINAL", FALSE), 32,
		    GDK_PROP_MODE_REPLACE, (const guchar *)values.data(),
		    (gint)values.size());
}
