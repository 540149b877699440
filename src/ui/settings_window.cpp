#include "ui/settings_window.h"

#include <err.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "app/text.h"
#include "mixer/default_unit.h"
#include "mixer/device_check.h"
#include "ui/error_dialog.h"
#include "ui/widgets.h"

static GtkTable *
new_page(GtkNotebook *notebook, GtkWidget *tab_label)
{
	GtkWidget *table = gtk_table_new(7, 6, FALSE);

	gtk_table_set_row_spacings(GTK_TABLE(table), 5);
	gtk_table_set_col_spacings(GTK_TABLE(table), 5);
	gtk_notebook_append_page(notebook, table, tab_label);
	return GTK_TABLE(table);
}

// GTK tells a screen reader which label belongs to a field only when told
// itself, so each label is tied to the field it stands in front of, both
// ways, and the field is read with the label's text.
static void
attach_label(GtkTable *table, const char *text, GtkWidget *field, guint left,
    guint top)
{
	GtkWidget *label = gtk_label_new(text);
	AtkObject *reader_label = gtk_widget_get_accessible(label);
	AtkObject *reader_field = gtk_widget_get_accessible(field);

	atk_object_add_relationship(reader_label, ATK_RELATION_LABEL_FOR,
	    reader_field);
	atk_object_add_relationship(reader_field, ATK_RELATION_LABELLED_BY,
	    reader_label);
	gtk_table_attach_defaults(table, label, left, left + 1, top, top + 1);
}

static GtkWidget *
new_unit_spin(int unit)
{
	GtkWidget *spin = gtk_spin_button_new_with_range(0, 10, 1);

	gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), unit);
	return spin;
}

static void
fill_general_page(GtkTable *page)
{
	device_entry = gtk_entry_new();
	gtk_entry_set_max_length(GTK_ENTRY(device_entry),
	    sizeof settings.device);
	// A path pasted from a terminal often brings its line feed along.
	g_object_set(device_entry, "truncate-multiline", TRUE, NULL);
	gtk_entry_set_text(GTK_ENTRY(device_entry), settings.device);
	phoneviasysctl_check = gtk_check_button_new();
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(phoneviasysctl_check),
	    settings.phoneviasysctl != 0);
	frontpanel_spin = new_unit_spin(settings.frontpanel);
	phonehead_spin = new_unit_spin(settings.phonehead);
	out_spin = new_unit_spin(settings.out);

	attach_label(page, "Mixer device: ", device_entry, 0, 0);
	gtk_table_attach_defaults(page, device_entry, 1, 6, 0, 1);
	attach_label(page, "Head Phone via sysctl: ", phoneviasysctl_check, 0,
	    1);
	gtk_table_attach_defaults(page, phoneviasysctl_check, 1, 2, 1, 2);
	attach_label(page, "Front Panel unit: ", frontpanel_spin, 0, 2);
	gtk_table_attach_defaults(page, frontpanel_spin, 1, 2, 2, 3);
	attach_label(page, "Head Phone Unit: ", phonehead_spin, 2, 2);
	gtk_table_attach_defaults(page, phonehead_spin, 3, 4, 2, 3);
	attach_label(page, "Sound out Unit: ", out_spin, 4, 2);
	gtk_table_attach_defaults(page, out_spin, 5, 6, 2, 3);
}

static const GtkAttachOptions stretch =
    (GtkAttachOptions)(GTK_EXPAND | GTK_SHRINK | GTK_FILL);

static void
fill_window_page(GtkTable *page)
{
	color_sel = gtk_color_selection_new();
	attach_label(page, "Window color: ", color_sel, 0, 1);
	gtk_color_selection_set_current_color(GTK_COLOR_SELECTION(color_sel),
	    &settings.color);
	gtk_table_attach(page, color_sel, 1, 6, 2, 3, stretch, stretch, 0, 0);
}

// What the font selection shows on opening, which is settings.font as the
// selection understands it: "Sans" reads "Sans 0", a style the family
// lacks becomes its first one, a font not installed "Sans 10".
static const char font_shown[] = "tonvale-font-shown";

// The font selection finds a font only once it knows its screen, so the
// name is set after the selection is inside the window.
static void
fill_font_page(GtkTable *page)
{
	font_sel = gtk_font_selection_new();
	attach_label(page, "Font: ", font_sel, 0, 5);
	gtk_table_attach(page, font_sel, 1, 6, 5, 6, stretch, stretch, 0, 0);
	gtk_font_selection_set_font_name(GTK_FONT_SELECTION(font_sel),
	    settings.font);
	g_object_set_data_full(G_OBJECT(font_sel), font_shown,
	    gtk_font_selection_get_font_name(GTK_FONT_SELECTION(font_sel)),
	    g_free);
}

// 80 by 35 is the buttons' least size: a font that needs more makes them
// bigger, at once when the font changes, rather than cut their labels off.
static void
on_button_size_request(GtkWidget *, GtkRequisition *size, gpointer)
{
	size->width = MAX(size->width, 80);
	size->height = MAX(size->height, 35);
}

// Alignment 50 by 5: GTK limits both to 1, so the label sits in the lower
// right corner of the button.
static GtkWidget *
new_button(const char *label, GtkWidget *container)
{
	GtkWidget *button = gtk_button_new_with_label(label);

	gtk_button_set_alignment(GTK_BUTTON(button), 50.0, 5.0);
	g_signal_connect_after(button, "size-request",
	    G_CALLBACK(on_button_size_request), NULL);
	gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_HALF);
	gtk_fixed_put(GTK_FIXED(container), button, 50, 25);
	return button;
}

// The row does not expand: what the window has beyond its content goes to
// the notebook. Neither button is the window's default, so that Return in
// a field, which a user presses to end an edit, saves nothing: Return or
// Space on the focused button presses it.
static void
add_buttons(GtkBox *vbox)
{
	GtkWidget *row = gtk_hbox_new(TRUE, 0);
	GtkWidget *left = gtk_fixed_new(), *right = gtk_fixed_new();
	GtkWidget *save, *close;

	gtk_box_pack_start(vbox, row, FALSE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(row), left, TRUE, TRUE, 0);
	gtk_box_pack_start(GTK_BOX(row), right, TRUE, FALSE, 0);
	save = new_button("Save", left);
	close = new_button("Close", right);
	g_signal_connect(save, "clicked", G_CALLBACK(save_settings),
	    settings_window);
	g_signal_connect_swapped(close, "clicked",
	    G_CALLBACK(gtk_widget_destroy), settings_window);
}

// The window's least size; the font chosen here may need more.
static const gint least_width = 725, least_height = 370;

// From the least size, so that a smaller font gives the room back.
static void
fit_settings_window()
{
	gtk_widget_set_size_request(settings_window, least_width, least_height);
	fit_child(settings_window);
}

void
on_settings(GtkMenuItem *, gpointer)
{
	GtkWidget *general, *window, *font, *vbox, *notebook;

	if (settings_window != NULL) {
		gtk_window_present(GTK_WINDOW(settings_window));
		return;
	}
	settings_window =
	    new_window("Tonvale - Settings", 10, least_width, least_height);
	// Only to know whether the window is open: a second one would take
	// over the handles that Save reads.
	g_signal_connect(settings_window, "destroy",
	    G_CALLBACK(gtk_widget_destroyed), &settings_window);
	close_on_escape(settings_window);
	general = gtk_label_new("General");
	window = gtk_label_new("Window");
	font = gtk_label_new("Font");
	vbox = gtk_vbox_new(FALSE, 0);
	gtk_container_add(GTK_CONTAINER(settings_window), vbox);
	notebook = gtk_notebook_new();
	gtk_box_pack_start(GTK_BOX(vbox), notebook, TRUE, TRUE, 0);
	gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
	fill_general_page(new_page(GTK_NOTEBOOK(notebook), general));
	fill_window_page(new_page(GTK_NOTEBOOK(notebook), window));
	fill_font_page(new_page(GTK_NOTEBOOK(notebook), font));
	add_buttons(GTK_BOX(vbox));
	fit_settings_window();
	gtk_widget_show_all(settings_window);
}

// The font the user chose, or NULL while the selection still shows what it
// showed on opening: the stored text then stays as written.
static gchar *
chosen_font()
{
	const char *shown =
	    (const char *)g_object_get_data(G_OBJECT(font_sel), font_shown);
	gchar *name = gtk_font_selection_get_font_name(
	    GTK_FONT_SELECTION(font_sel));

	if (strcmp(name, shown) != 0)
		return name;
	g_free(name);
	return NULL;
}

static bool
has_size(const char *font_name)
{
	PangoFontDescription *font = pango_font_description_from_string(
	    font_name);
	bool sized = pango_font_description_get_size(font) > 0;

	pango_font_description_free(font);
	return sized;
}

static bool
has_control_character(const char *text)
{
	for (; *text != '\0'; text = g_utf8_next_char(text))
		if (g_unichar_iscntrl(g_utf8_get_char(text)))
			return true;
	return false;
}

// A text that does not fit its field is refused, never cut: a cut device
// path or font name would name something else. So is a control character
// in the path, such as a pasted line feed, which would break the lines of
// the file, and a chosen font of size 0, which GTK would warn about at
// every start: the selection shows a stored name without a size so.
static bool
texts_acceptable(const char *device, const char *font)
{
	char problem[64] = "";

	if (strlen(device) >= sizeof settings.device)
		snprintf(problem, sizeof problem,
		    "The mixer device path is longer than %zu bytes.",
		    sizeof settings.device - 1);
	else if (has_control_character(device))
		snprintf(problem, sizeof problem,
		    "The mixer device path contains a control character.");
	else if (font != NULL && strlen(font) >= sizeof settings.font)
		snprintf(problem, sizeof problem,
		    "The font name is longer than %zu bytes.",
		    sizeof settings.font - 1);
	else if (font != NULL && !has_size(font))
		snprintf(problem, sizeof problem, "The font size is 0.");
	if (problem[0] == '\0')
		return true;
	run_error_dialog(GTK_WINDOW(settings_window), problem);
	return false;
}

// A changed device path must open as a mixer: one that does not would end
// the program at the next tick, and at every start after it.
static bool
device_usable(const char *device)
{
	mixer_problem problem;
	gchar *reason, *text;

	if (strcmp(device, settings.device) == 0 ||
	    check_mixer(device, &problem))
		return true;
	reason = describe_mixer_problem(problem);
	text = g_strdup_printf("Mixer device: %s", reason);
	run_error_dialog(GTK_WINDOW(settings_window), text);
	g_free(text);
	g_free(reason);
	return false;
}

// A font of NULL leaves settings.font as it is.
static void
store_fields(const char *device, const char *font)
{
	GdkColor color;
	bool via_sysctl;

	set_settings_device(device);
	settings.out = gtk_spin_button_get_value_as_int(
	    GTK_SPIN_BUTTON(out_spin));
	settings.phonehead = gtk_spin_button_get_value_as_int(
	    GTK_SPIN_BUTTON(phonehead_spin));
	via_sysctl = gtk_toggle_button_get_active(
	    GTK_TOGGLE_BUTTON(phoneviasysctl_check));
	settings.phoneviasysctl = via_sysctl ? 1 : 0;
	gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(color_sel),
	    &color);
	settings.color.red = color.red;
	settings.color.green = color.green;
	settings.color.blue = color.blue;
	if (font == NULL)
		return;
	memset(settings.font, 0, sizeof settings.font);
	copy_text(settings.font, sizeof settings.font, font);
}

static void
report_save_error()
{
	int saved = errno;
	const char *file = settings.rcfile;
	gchar *text;

	if (file[0] == '\0')
		file = "~/.tonvalerc";
	warn("%s", file);
	text = g_strdup_printf("Cannot save the settings to %s: %s", file,
	    g_strerror(saved));
	run_error_dialog(GTK_WINDOW(settings_window), text);
	g_free(text);
}

// Save always sets the default unit to the output unit, whatever headphone
// switching says, and leaves the popup's check button as it is.
void
save_settings(GtkButton *, gpointer)
{
	const char *device = gtk_entry_get_text(GTK_ENTRY(device_entry));
	gchar *font = chosen_font();

	if (!texts_acceptable(device, font) || !device_usable(device)) {
		g_free(font);
		return;
	}
	store_fields(device, font);
	g_free(font);
	if (write_settings() == -1)
		report_save_error();
	restyle_windows();
	fit_settings_window();
	if (set_default_unit(settings.out) < 0)
		report_unit_write_error(GTK_WINDOW(settings_window));
}
