// GTK+ 2 headers use GLib types that newer GLib marks deprecated; the noise
// is theirs, not ours, so it is silenced here and nowhere else.
#ifndef TONVALE_APP_GTK_H
#define TONVALE_APP_GTK_H

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <gtk/gtk.h>
#pragma GCC diagnostic pop

#endif
