#include "ui/error_dialog.h"

#include "app/state.h"

void
run_error_dialog(GtkWindow *parent, const char *text)
{
	error_dialog = gtk_message_dialog_new(parent,
	    GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
	    GTK_BUTTONS_CLOSE, "%s", text);
	gtk_dialog_run(GTK_DIALOG(error_dialog));
	gtk_widget_destroy(error_dialog);
	error_dialog = NULL;
}
