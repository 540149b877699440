#ifndef TONVALE_UI_ERROR_DIALOG_H
#define TONVALE_UI_ERROR_DIALOG_H

#include "app/gtk.h"
#include "mixer/device_check.h"

// Shows text in a modal error dialog over parent until the user closes it.
// The dialog is error_dialog while it runs.
void run_error_dialog(GtkWindow *parent, const char *text);

// Reports the failure of the default-unit call just made, from errno.
void show_unit_error(GtkWindow *parent);

// Reports a failed default-unit write: the perror line, then the dialog.
void report_unit_write_error(GtkWindow *parent);

// "path: error", or "path: request: error" for a refused mask request, in
// memory the caller frees.
gchar *describe_mixer_problem(const mixer_problem &problem);

// Tells the user in a dialog why the program is about to end for its
// device; the hook that start-up gives the mixer layer.
void show_device_exit(const mixer_problem &problem);

#endif
