// Where on the screen windows may go.
#ifndef TONVALE_UI_WORK_AREA_H
#define TONVALE_UI_WORK_AREA_H

#include "app/gtk.h"

// The part of the monitor holding the point (x, y) that panels leave to
// windows: the window manager's _NET_WORKAREA of the current desktop within
// that monitor or, where no window manager sets one, the monitor less the
// edges that docks reserve with their struts.
GdkRectangle work_area_at(GdkScreen *screen, gint x, gint y);

// Whether the window manager tells the work area (_NET_WORKAREA).
bool work_area_known(GdkScreen *screen);

// The same for the monitor under the pointer.
GdkRectangle work_area_at_pointer();

// The box moved by the least distance to lie inside area, or at the area's
// top left corner where it is larger.
GdkRectangle fit_into(GdkRectangle box, const GdkRectangle &area);

#endif
