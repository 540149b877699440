// What the in-process window tests share.
#ifndef TONVALE_TESTS_GUI_H
#define TONVALE_TESTS_GUI_H

#include <string>
#include <vector>

#include "app/gtk.h"

// Runs the main loop until nothing is pending.
void settle();

// Runs the main loop until the X server has given the toplevel window at
// least the size it asks for, for two seconds at most: a resize is a round
// trip to the server, which a loaded machine may answer late.
void settle_size(GtkWidget *window);

// Arranges for the next error dialog to be answered with Close as soon as
// it runs; its text is stored in *text.
void answer_error_dialog(std::string *text);

// Starts the process afresh as far as the windows go: destroys what the
// last test built and puts every value back to its start, the settings
// to their defaults.
void reset_program_state();

// Sends the window the key press of Escape, as X would.
void press_escape(GtkWidget *window);

// Sets a CARDINAL property of the root window as a window manager does;
// no values delete it.
void set_root_cardinals(const char *name, const std::vector<long> &values);

#endif
