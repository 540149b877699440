#include "ui/output_menu.h"

#include "app/state.h"
#include "mixer/default_unit.h"
#include "mixer/sound_units.h"
#include "ui/error_dialog.h"
#include "ui/popup.h"

// After "View" and "Mixer".
enum { OUTPUT_POSITION = 2 };

// GTK toggles the item that was active as well: only the chosen one writes.
// No window of the program's own is involved, so the dialog has no parent.
static void
on_output_toggled(GtkCheckMenuItem *item, gpointer unit)
{
	int chosen = GPOINTER_TO_INT(unit);

	if (!gtk_check_menu_item_get_active(item))
		return;
	if (set_default_unit(chosen) < 0) {
		report_unit_write_error(NULL);
		return;
	}
	show_default_unit(chosen);
}

// One item of a radio group is always active: a hidden one stands for a
// default unit that is none of those listed. Each item is connected after
// its state is set, so that building the menu writes nothing.
static GtkWidget *
build_output_submenu(const sound_units &units)
{
	GtkWidget *menu = gtk_menu_new();
	GtkWidget *none = gtk_radio_menu_item_new(NULL);

	gtk_widget_set_no_show_all(none, TRUE);
	gtk_menu_shell_append(GTK_MENU_SHELL(menu), none);
	for (int i = 0; i < units.count; i++) {
		const sound_unit &u = units.at[i];
		// The kernel's descriptions are ASCII; a label must be UTF-8.
		gchar *label = g_utf8_make_valid(u.label, -1);
		GtkWidget *item =
		    gtk_radio_menu_item_new_with_label_from_widget(
			GTK_RADIO_MENU_ITEM(none), label);

		g_free(label);
		gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item),
		    u.unit == default_unit);
		g_signal_connect(item, "toggled", G_CALLBACK(on_output_toggled),
		    GINT_TO_POINTER(u.unit));
		gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
	}
	return menu;
}

void
refresh_output_menu()
{
	sound_units units;

	if (output_item != NULL)
		gtk_widget_destroy(output_item);
	output_item = NULL;
	read_sound_units(&units);
	if (units.count < 2 || read_default_unit() < 0)
		return;
	output_item = gtk_menu_item_new_with_label("Output");
	gtk_menu_item_set_submenu(GTK_MENU_ITEM(output_item),
	    build_output_submenu(units));
	gtk_menu_shell_insert(GTK_MENU_SHELL(tray_menu), output_item,
	    OUTPUT_POSITION);
	gtk_widget_show_all(output_item);
}
