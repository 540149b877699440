// What the in-process window tests share.
#ifndef TONVALE_TESTS_GUI_H
#define TONVALE_TESTS_GUI_H

#include <string>

#include "app/gtk.h"

// Runs the main loop until nothing is pending.
void settle();

// Arranges for the next error dialog to be answered with Close as soon as
// it runs; its text is stored in *text.
void answer_error_dialog(std::string *text);

// Starts the process afresh as far as the windows go: destroys what the
// last test built and puts every value back to its start, the settings
// to their defaults.
void reset_program_state();

#endif
