#include "ui/error_dialog.h"

#include <errno.h>
#include <stdio.h>

#include "app/state.h"
#include "ui/popup.h"

// Over a window of the program's own the dialog stands in its middle.
static GtkWindowPosition
dialog_position(GtkWindow *parent)
{
	if (parent == NULL)
		return GTK_WIN_POS_CENTER;
	return GTK_WIN_POS_CENTER_ON_PARENT;
}

// The popup holds the pointer and the keyboard while it is shown: a modal
// dialog over it would swallow every click the grab brings it, and leave
// the whole desktop deaf until it is closed. So the popup goes first, and
// its dialogs stand on their own in the middle of the screen.
static GtkWindow *
dialog_parent(GtkWindow *parent)
{
	if (parent == NULL || GTK_WIDGET(parent) != popup_window)
		return parent;
	if (popup_visible == 1)
		hide_popup(popup_window);
	return NULL;
}

// The dialogs that run, the innermost first. A window manager without a
// taskbar gives a minimised dialog no way back, and the same failure may
// come again, at every click on the icon: one dialog says it once.
static GSList *running_dialogs;

static GtkWidget *
running_dialog_saying(const char *text)
{
	for (GSList *l = running_dialogs; l != NULL; l = l->next) {
		gchar *shown = NULL;
		bool same;

		g_object_get(l->data, "text", &shown, NULL);
		same = g_strcmp0(shown, text) == 0;
		g_free(shown);
		if (same)
			return GTK_WIDGET(l->data);
	}
	return NULL;
}

void
run_error_dialog(GtkWindow *parent, const char *text)
{
	GtkWidget *running = running_dialog_saying(text);

	parent = dialog_parent(parent);
	if (running != NULL) {
		gtk_window_present(GTK_WINDOW(running));
		return;
	}
	error_dialog = gtk_message_dialog_new(parent,
	    GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
	    GTK_BUTTONS_CLOSE, "%s", text);
	running_dialogs = g_slist_prepend(running_dialogs, error_dialog);
	gtk_window_set_title(GTK_WINDOW(error_dialog), "Tonvale");
	gtk_window_set_position(GTK_WINDOW(error_dialog),
	    dialog_position(parent));
	gtk_dialog_run(GTK_DIALOG(error_dialog));
	gtk_widget_destroy(GTK_WIDGET(running_dialogs->data));
	running_dialogs = g_slist_delete_link(running_dialogs, running_dialogs);
	error_dialog =
	    running_dialogs != NULL ? GTK_WIDGET(running_dialogs->data) : NULL;
}

void
show_unit_error(GtkWindow *parent)
{
	gchar *text = g_strdup_printf("Sysctl hw.snd.default_unit: %s",
	    g_strerror(errno));

	run_error_dialog(parent, text);
	g_free(text);
}

void
report_unit_write_error(GtkWindow *parent)
{
	// perror may change errno when standard error is not writable, as in
	// a desktop session, and the dialog names the same error.
	int saved = errno;

	perror("Sysctl hw.snd.default_unit");
	errno = saved;
	show_unit_error(parent);
}

gchar *
describe_mixer_problem(const mixer_problem &problem)
{
	if (problem.request == nullptr)
		return g_strdup_printf("%s: %s", problem.path,
		    g_strerror(problem.error));
	return g_strdup_printf("%s: %s: %s", problem.path, problem.request,
	    g_strerror(problem.error));
}

// Before the program ends for its device: said where the user looks, and
// where to put it right, for a program started by the desktop has nobody
// reading its standard error. The poll would meet the device again in
// the dialog's loop, so it stops first.
void
show_device_exit(const mixer_problem &problem)
{
	gchar *reason = describe_mixer_problem(problem);
	gchar *text = g_strdup_printf("Tonvale cannot %s the mixer device "
				      "%s.\n\nThe device is set on the "
				      "\"device\" line of %s. Tonvale ends "
				      "now.",
	    problem.request == nullptr ? "open" : "use", reason,
	    settings.rcfile[0] != '\0' ? settings.rcfile : "~/.tonvalerc");

	if (tray_icon != NULL)
		while (g_source_remove_by_user_data(tray_icon))
			;
	run_error_dialog(popup_window != NULL ? GTK_WINDOW(popup_window) : NULL,
	    text);
	g_free(text);
	g_free(reason);
}
