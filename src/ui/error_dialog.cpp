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

void
run_error_dialog(GtkWindow *parent, const char *text)
{
	parent = dialog_parent(parent);
	error_dialog = gtk_message_dialog_new(parent,
	    GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
	    GTK_BUTTONS_CLOSE, "%s", text);
	gtk_window_set_title(GTK_WINDOW(error_dialog), "Tonvale");
	gtk_window_set_position(GTK_WINDOW(error_dialog),
	    dialog_position(parent));
	gtk_dialog_run(GTK_DIALOG(error_dialog));
	gtk_widget_destroy(error_dialog);
	error_dialog = NULL;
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
