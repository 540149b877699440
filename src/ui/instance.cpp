#include "ui/instance.h"

#include "app/gtk.h"

#include <gdk/gdkx.h>

// The running instance owns this selection with a window of its own; the
// X server drops the claim when that process's connection closes, also on
// a kill.
static const char instance_selection[] = "_TONVALE_RUNNING";

bool
claim_display()
{
	GdkDisplay *display = gdk_display_get_default();
	GdkAtom selection = gdk_atom_intern_static_string(instance_selection);
	Atom atom = gdk_x11_atom_to_xatom_for_display(display, selection);
	Display *xdisplay = GDK_DISPLAY_XDISPLAY(display);
	GtkWidget *owner;
	bool unclaimed;

	// Held while looking and claiming, so that of two programs started
	// at once only one finds the selection free.
	gdk_x11_display_grab(display);
	unclaimed = XGetSelectionOwner(xdisplay, atom) == None;
	if (unclaimed) {
		owner = gtk_invisible_new();
		gtk_widget_realize(owner);
		gtk_selection_owner_set_for_display(display, owner, selection,
		    GDK_CURRENT_TIME);
	}
	gdk_x11_display_ungrab(display);
	return unclaimed;
}
