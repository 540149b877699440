#ifndef TONVALE_UI_ERROR_DIALOG_H
#define TONVALE_UI_ERROR_DIALOG_H

#include "app/gtk.h"
#include "mixer/device_check.h"

// Shows text in a modal error dialog over parent until the user closes it;
// while a dialog with the same text runs, presents that one and returns at
// once. The innermost dialog that runs is error_dialog.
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
