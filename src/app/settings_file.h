// The settings file ~/.tonvalerc: its path, the loader, and the writer of
// the fixed layout that Save writes.
#ifndef TONVALE_APP_SETTINGS_FILE_H
#define TONVALE_APP_SETTINGS_FILE_H

#include "app/state.h"

// Sets settings.rcfile from HOME (or the password database when HOME is
// unset). When no path can be formed it warns once and leaves rcfile
// empty: the program then runs on the defaults and never touches a file.
void compose_rcfile();

void load_settings();

// Replaces the settings file with the fields of settings in one step, so
// that the old file stays whole on any failure. Returns 0, or -1 with errno.
int write_settings();

#endif
