// The system's default sound unit, the kernel variable hw.snd.default_unit.
// Both calls return 0, or -1 with errno set; neither reports anything.
#ifndef TONVALE_MIXER_DEFAULT_UNIT_H
#define TONVALE_MIXER_DEFAULT_UNIT_H

#include "app/gtk.h"

int read_default_unit();
int set_default_unit(int unit);

// Reports the failure of the call just made, from errno, in a modal dialog.
void show_unit_error(GtkWindow *parent);

// Reports a failed write: the perror line, then the dialog.
void report_unit_write_error(GtkWindow *parent);

#endif
