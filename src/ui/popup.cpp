#include "ui/popup.h"

#include <errno.h>
#include <stdio.h>

#include <gdk/gdkx.h>

#include "app/state.h"
#include "mixer/default_unit.h"
#include "ui/error_dialog.h"
#include "ui/osd.h"
#include "ui/tray.h"
#include "ui/volume.h"
#include "ui/volume_keys.h"
#include "ui/widgets.h"
#include "ui/work_area.h"

// 1 while the popup holds the pointer and the keyboard.
static int popup_grabbed;
// Where the popup, or its frame, was last asked to go, and the pointer it
// was shown for.
static GdkRectangle popup_box;
static GdkScreen *anchor_screen;
static gint anchor_x, anchor_y;

static GdkRectangle place_at_anchor(gint width, gint height);
// 1 when the focus left the popup's window last because a grab was taken
// or ended, not because the focus moved.
static int focus_by_grab;
// 1 when another window took the focus while the popup held the keyboard.
static int focus_lost_under_grab;
// 1 while the popup has the root window's property changes sent.
static int watching_root;
// The timer that tries again for a grab the popup could not have at once,
// and how many more times it tries.
static guint grab_retry;
static int grab_tries_left;

// Another client may hold the keyboard or the pointer just as the popup
// maps: five more tries over half a second, which hiding the popup ends.
static const int grab_tries = 5;
static const guint grab_retry_ms = 100;

static void
stop_grab_retry()
{
	if (grab_retry != 0)
		g_source_remove(grab_retry);
	grab_retry = 0;
}

// The root's property changes come at every change of the active window
// anywhere on the desktop, and would wake the program for each: they are
// asked for only while the popup is shown, and only where GDK did not
// want them already.
static void
watch_root(GtkWidget *popup, bool watch)
{
	GdkWindow *root = gdk_screen_get_root_window(
	    gtk_widget_get_screen(popup));
	int mask = gdk_window_get_events(root);

	if (watch && (mask & GDK_PROPERTY_CHANGE_MASK) == 0) {
		gdk_window_set_events(root,
		    (GdkEventMask)(mask | GDK_PROPERTY_CHANGE_MASK));
		watching_root = 1;
	} else if (!watch && watching_root == 1) {
		gdk_window_set_events(root,
		    (GdkEventMask)(mask & ~GDK_PROPERTY_CHANGE_MASK));
		watching_root = 0;
	}
}

// What counts as hidden, whoever took the popup off the screen.
static void
count_hidden(GtkWidget *popup)
{
	if (popup_visible == 1)
		let_the_tooltip_show(true);
	watch_root(popup, false);
	popup_visible = 0;
	popup_grabbed = 0;
	stop_grab_retry();
}

// The popup's pictures and its names for screen readers come when it is
// first shown, which may be never: each picture takes about 0.2 million
// instructions to read and decode, and the first accessible object sets
// up ATK's classes, a third of a million more. image stays NULL for a row
// the popup does not have.
struct popup_picture {
	const char *file;
	GtkWidget *image;
};

static popup_picture vol_picture = { TONVALE_ICON_DIR "273.png", NULL };
static popup_picture pcm_picture = { TONVALE_ICON_DIR "431.png", NULL };
static popup_picture headphones_picture = { TONVALE_ICON_DIR "430.png", NULL };

// An image in the popup's table, empty until the popup shows.
static void
attach_picture(GtkTable *grid, popup_picture &picture, guint row)
{
	picture.image = gtk_image_new();
	gtk_image_set_pixel_size(GTK_IMAGE(picture.image), 10);
	gtk_table_attach_defaults(grid, picture.image, 0, 1, row, row + 1);
}

// The vol picture stays empty until the first show has filled it in, with
// GTK's missing-image picture at worst.
static void
complete_popup(GtkWidget *popup)
{
	const popup_picture *const pictures[] = { &vol_picture, &pcm_picture,
		&headphones_picture };

	if (gtk_image_get_storage_type(GTK_IMAGE(vol_picture.image)) !=
	    GTK_IMAGE_EMPTY)
		return;
	// A title would reach the window manager, which may show it.
	set_accessible_name(popup, "Tonvale");
	set_accessible_name(vol_slider, "Volume");
	set_accessible_name(pcm_slider, "Master");
	for (const popup_picture *picture : pictures)
		if (picture->image != NULL)
			show_picture(picture->image, picture->file);
}

void
hide_popup(GtkWidget *popup)
{
	gtk_widget_hide(popup);
	gtk_window_iconify(GTK_WINDOW(popup));
	count_hidden(popup);
}

// The popup shows the level itself, where the level display would stand.
// Deiconified before it maps, so that it does not reach the window manager
// as an icon first, and after, for a popup that the window manager
// minimised, which is still mapped as far as GTK goes.
void
show_popup(GtkWidget *popup)
{
	hide_osd();
	let_the_tooltip_show(false);
	watch_root(popup, true);
	complete_popup(popup);
	place_popup(popup);
	gtk_window_deiconify(GTK_WINDOW(popup));
	gtk_widget_show_all(popup);
	gtk_window_deiconify(GTK_WINDOW(popup));
	popup_visible = 1;
}

void
toggle_popup(GtkWidget *popup)
{
	if (popup_visible == 1) {
		// Shown first on purpose, as on the way in: both ways leave
		// every child shown, ready for the next show.
		gtk_widget_show_all(popup);
		hide_popup(popup);
	} else
		show_popup(popup);
}

// A grab taken or ended, the popup's or another client's, moves the
// keyboard by way of focus events that are no change of the focus: only a
// real loss of the focus hides the popup, while it holds its grab too.
// Under its grab only the loss that the filter below passes on counts:
// where the focus follows the pointer (no window manager), GDK makes a
// focus-out of the pointer leaving the window as well, which moves no key
// while the keyboard is the popup's.
static gboolean
on_focus_out(GtkWidget *widget, GdkEventFocus *, gpointer)
{
	bool moved = popup_grabbed == 1 ? focus_lost_under_grab == 1 :
					  focus_by_grab != 1;

	focus_lost_under_grab = 0;
	if (moved)
		hide_popup(widget);
	return FALSE;
}

// Whether a focus event of that detail leaves the window or its children
// without the focus, as GDK counts it: not a move within the window, nor
// one of the focus that follows the pointer.
static bool
leaves_window(int detail)
{
	return detail == NotifyAncestor || detail == NotifyVirtual ||
	    detail == NotifyNonlinear || detail == NotifyNonlinearVirtual;
}

// GDK reports the focus events of a grab (mode NotifyGrab or NotifyUngrab)
// as it reports a real change of the focus, and drops the real changes
// made while a grab is in effect (NotifyWhileGrabbed). The mode is read
// here from the X event, and a real loss under a grab goes on as a
// focus-out all the same.
static GdkFilterReturn
on_popup_xevent(GdkXEvent *xevent, GdkEvent *event, gpointer popup)
{
	const XFocusChangeEvent *focus = &((XEvent *)xevent)->xfocus;

	if (focus->type != FocusOut)
		return GDK_FILTER_CONTINUE;
	focus_by_grab = focus->mode == NotifyGrab ||
	    focus->mode == NotifyUngrab;
	if (focus->mode != NotifyWhileGrabbed || !leaves_window(focus->detail))
		return GDK_FILTER_CONTINUE;
	focus_lost_under_grab = 1;
	// GDK takes a reference of the window for the event.
	event->focus_change.type = GDK_FOCUS_CHANGE;
	event->focus_change.window = gtk_widget_get_window(GTK_WIDGET(popup));
	event->focus_change.send_event = FALSE;
	event->focus_change.in = FALSE;
	return GDK_FILTER_TRANSLATE;
}

// A window manager need not give the popup the focus at all, and then
// tells a move of the focus only in the root's _NET_ACTIVE_WINDOW: another
// window made the active one takes the popup's place as well.
static GdkFilterReturn
on_root_xevent(GdkXEvent *xevent, GdkEvent *, gpointer popup)
{
	const XPropertyEvent *change = &((XEvent *)xevent)->xproperty;
	GdkWindow *window = gtk_widget_get_window(GTK_WIDGET(popup));
	GdkWindow *active;

	if (change->type != PropertyNotify || popup_visible != 1 ||
	    change->atom !=
		gdk_x11_get_xatom_by_name_for_display(
		    gdk_window_get_display(window), "_NET_ACTIVE_WINDOW"))
		return GDK_FILTER_CONTINUE;
	active = gdk_screen_get_active_window(gdk_window_get_screen(window));
	if (active == NULL)
		return GDK_FILTER_CONTINUE;
	if (active != window)
		hide_popup(GTK_WIDGET(popup));
	g_object_unref(active);
	return GDK_FILTER_CONTINUE;
}

static void
on_popup_realize(GtkWidget *widget, gpointer)
{
	gdk_window_add_filter(gtk_widget_get_window(widget), on_popup_xevent,
	    widget);
	gdk_window_add_filter(
	    gdk_screen_get_root_window(gtk_widget_get_screen(widget)),
	    on_root_xevent, widget);
}

static void
on_popup_unrealize(GtkWidget *widget, gpointer)
{
	gdk_window_remove_filter(
	    gdk_screen_get_root_window(gtk_widget_get_screen(widget)),
	    on_root_xevent, widget);
}

// The window manager minimised the popup or took it off the screen for
// show-desktop: it counts as hidden, so that the next click shows it.
static void
hidden_by_window_manager(GtkWidget *widget)
{
	count_hidden(widget);
}

// A frame that a window manager adds (fvwm frames every window, fluxbox
// may for a moment as it maps it) is placed whole, where the popup of its
// size would go; asked again as the frame changes its size.
static void
place_frame(GtkWidget *widget, bool always)
{
	GdkRectangle frame;
	GtkRequisition size;

	gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
	gtk_widget_get_child_requisition(widget, &size);
	frame.width = MAX(frame.width, size.width);
	frame.height = MAX(frame.height, size.height);
	if (!always && frame.width == popup_box.width &&
	    frame.height == popup_box.height)
		return;
	popup_box = place_at_anchor(frame.width, frame.height);
	gtk_window_move(GTK_WINDOW(widget), popup_box.x, popup_box.y);
}

// A window manager may place a new window by a rule of its own all the
// same (i3 makes room for borders it then leaves out); asked once more when
// the popup has mapped, it moves it there.
// A window manager that brings back by itself what it took off the
// screen, as after show-desktop, finds the popup hidden and withdrawn.
static gboolean
on_popup_map(GtkWidget *widget, GdkEvent *, gpointer)
{
	if (popup_visible != 1) {
		hide_popup(widget);
		return FALSE;
	}
	place_frame(widget, true);
	return FALSE;
}

static gboolean
on_popup_configure(GtkWidget *widget, GdkEventConfigure *, gpointer)
{
	if (popup_visible == 1 && gtk_widget_get_mapped(widget))
		place_frame(widget, false);
	return FALSE;
}

static gboolean
on_popup_unmap(GtkWidget *widget, GdkEvent *, gpointer)
{
	hidden_by_window_manager(widget);
	return FALSE;
}

// A window manager that keeps minimised windows mapped says so in the
// window's state alone.
static gboolean
on_popup_window_state(GtkWidget *widget, GdkEventWindowState *event, gpointer)
{
	if (event->changed_mask & event->new_window_state &
	    GDK_WINDOW_STATE_ICONIFIED)
		hidden_by_window_manager(widget);
	return FALSE;
}

// The popup lives until the process ends: a close by the window manager, or
// Escape, hides it as a second click on the icon does.
static gboolean
on_popup_delete(GtkWidget *widget, GdkEvent *, gpointer)
{
	hide_popup(widget);
	return TRUE;
}

// Takes the pointer and the keyboard for the popup: both, or neither.
static bool
take_grab(GtkWidget *popup)
{
	GdkWindow *window = gtk_widget_get_window(popup);
	const GdkEventMask mask = (GdkEventMask)(GDK_BUTTON_PRESS_MASK |
	    GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);

	if (gdk_pointer_grab(window, TRUE, mask, NULL, NULL,
		GDK_CURRENT_TIME) != GDK_GRAB_SUCCESS)
		return false;
	if (gdk_keyboard_grab(window, TRUE, GDK_CURRENT_TIME) ==
	    GDK_GRAB_SUCCESS)
		return true;
	gdk_pointer_ungrab(GDK_CURRENT_TIME);
	return false;
}

// Where no try gets the grab, the popup goes by the focus alone: a click
// elsewhere that takes the focus hides it, and Escape does while it has
// the focus, which it asks for, as a window manager need not give it.
static gboolean
on_grab_retry(gpointer popup)
{
	GtkWidget *widget = GTK_WIDGET(popup);

	if (take_grab(widget))
		popup_grabbed = 1;
	else if (--grab_tries_left > 0)
		return TRUE;
	else
		gtk_window_present_with_time(GTK_WINDOW(widget),
		    gdk_x11_get_server_time(gtk_widget_get_window(widget)));
	grab_retry = 0;
	return FALSE;
}

// A window manager need not give the popup the focus when it comes up, so
// the focus alone cannot tell a click elsewhere. Like a menu, the popup
// holds the pointer and the keyboard while it is shown, and a click outside
// it comes to it wherever it lands. A grab needs a viewable window, which a
// window manager may make of a mapped one only later. Hiding the popup ends
// both grabs.
static gboolean
on_popup_visibility(GtkWidget *widget, GdkEventVisibility *, gpointer)
{
	if (popup_grabbed == 1 || grab_retry != 0)
		return FALSE;
	if (take_grab(widget)) {
		popup_grabbed = 1;
		return FALSE;
	}
	grab_tries_left = grab_tries;
	grab_retry = g_timeout_add(grab_retry_ms, on_grab_retry, widget);
	return FALSE;
}

// Another window of the program took the pointer or the keyboard: from now
// on the popup goes when it loses the focus.
static gboolean
on_popup_grab_broken(GtkWidget *, GdkEvent *, gpointer)
{
	popup_grabbed = 0;
	return FALSE;
}

// While the popup holds the grab, GTK hands it the events of the program's
// windows in other window groups: the popup has a group of its own, so that
// a press or a turn of the wheel on any other window, the tray icon's among
// them, comes here. The event goes on to its own widget, so that a click on
// the icon toggles the popup and the wheel there steps the volume as ever.
static void
pass_on(GdkEvent *event)
{
	gint x, y;
	GdkWindow *under = gdk_window_at_pointer(&x, &y);
	gpointer widget = NULL;
	GdkEvent *copy;

	if (under != NULL)
		gdk_window_get_user_data(under, &widget);
	if (widget == NULL)
		return;
	copy = gdk_event_copy(event);
	g_object_unref(copy->any.window);
	copy->any.window = GDK_WINDOW(g_object_ref(under));
	if (copy->type == GDK_SCROLL) {
		copy->scroll.x = x;
		copy->scroll.y = y;
	} else {
		copy->button.x = x;
		copy->button.y = y;
	}
	gtk_propagate_event(GTK_WIDGET(widget), copy);
	gdk_event_free(copy);
}

static bool
outside(GtkWidget *popup, gdouble x_root, gdouble y_root)
{
	GtkAllocation size;
	gint x, y;

	gdk_window_get_origin(gtk_widget_get_window(popup), &x, &y);
	gtk_widget_get_allocation(popup, &size);
	return x_root < x || x_root >= x + size.width || y_root < y ||
	    y_root >= y + size.height;
}

static gboolean
on_popup_button_press(GtkWidget *widget, GdkEventButton *event, gpointer)
{
	if (!outside(widget, event->x_root, event->y_root))
		return FALSE;
	pass_on((GdkEvent *)event);
	if (popup_visible == 1)
		hide_popup(widget);
	return TRUE;
}

// The wheel outside the popup leaves it shown.
static gboolean
on_popup_scroll(GtkWidget *widget, GdkEventScroll *event, gpointer)
{
	if (!outside(widget, event->x_root, event->y_root))
		return FALSE;
	pass_on((GdkEvent *)event);
	return TRUE;
}

// While the popup holds the keyboard, the X server hands it every key, the
// volume keys grabbed on the root window too: they go on to their handlers.
static gboolean
on_popup_key_press(GtkWidget *, GdkEventKey *event, gpointer)
{
	return pass_volume_key(event->keyval, event->time);
}

// GTK toggles the button before this runs, so the state is the new one,
// also when the program set it from the kernel. A write that fails leaves
// the kernel's unit as it was, and the button shows that unit again, or,
// when it cannot be read either, the state before the click. Blocked:
// nothing is written for it.
static void
on_headphones_clicked(GtkButton *button, gpointer data)
{
	GtkToggleButton *check = GTK_TOGGLE_BUTTON(button);
	bool on = gtk_toggle_button_get_active(check);
	int unit = on ? settings.phonehead : settings.out;

	if (set_default_unit(unit) == 0)
		return;
	report_unit_write_error(GTK_WINDOW(popup_window));
	if (read_default_unit() == 0)
		on = default_unit == 1;
	else
		on = !on;
	g_signal_handlers_block_by_func(button, (gpointer)on_headphones_clicked,
	    data);
	gtk_toggle_button_set_active(check, on);
	g_signal_handlers_unblock_by_func(button,
	    (gpointer)on_headphones_clicked, data);
}

static void
set_up_window(GtkWindow *window)
{
	GtkWindowGroup *group;
	GdkGeometry unused = {};

	g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out),
	    NULL);
	g_signal_connect(window, "realize", G_CALLBACK(on_popup_realize), NULL);
	g_signal_connect(window, "unrealize", G_CALLBACK(on_popup_unrealize),
	    NULL);
	g_signal_connect(window, "map-event", G_CALLBACK(on_popup_map), NULL);
	g_signal_connect(window, "configure-event",
	    G_CALLBACK(on_popup_configure), NULL);
	g_signal_connect(window, "unmap-event", G_CALLBACK(on_popup_unmap),
	    NULL);
	g_signal_connect(window, "window-state-event",
	    G_CALLBACK(on_popup_window_state), NULL);
	g_signal_connect(window, "delete-event", G_CALLBACK(on_popup_delete),
	    NULL);
	gtk_widget_add_events(GTK_WIDGET(window), GDK_VISIBILITY_NOTIFY_MASK);
	g_signal_connect(window, "visibility-notify-event",
	    G_CALLBACK(on_popup_visibility), NULL);
	g_signal_connect(window, "grab-broken-event",
	    G_CALLBACK(on_popup_grab_broken), NULL);
	g_signal_connect(window, "button-press-event",
	    G_CALLBACK(on_popup_button_press), NULL);
	g_signal_connect(window, "scroll-event", G_CALLBACK(on_popup_scroll),
	    NULL);
	g_signal_connect(window, "key-press-event",
	    G_CALLBACK(on_popup_key_press), NULL);
	close_on_escape(GTK_WIDGET(window));
	group = gtk_window_group_new();
	gtk_window_group_add_window(group, window);
	g_object_unref(group);
	gtk_container_set_border_width(GTK_CONTAINER(window), 10);
	gtk_window_set_resizable(window, FALSE);
	gtk_window_set_decorated(window, FALSE);
	// What a window manager gives a menu: no frame, and the place the
	// program asks for, which a user position hint makes its own.
	gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
	gtk_window_set_geometry_hints(window, NULL, &unused, GDK_HINT_USER_POS);
	gtk_widget_set_size_request(GTK_WIDGET(window), 280, 200);
	gtk_window_set_transient_for(window, NULL);
	gtk_window_set_position(window, GTK_WIN_POS_MOUSE);
	gtk_window_set_skip_taskbar_hint(window, TRUE);
	gtk_window_stick(window);
	gtk_widget_modify_bg(GTK_WIDGET(window), GTK_STATE_NORMAL,
	    &settings.color);
}

void
build_popup()
{
	GtkWidget *table, *vol_frame, *pcm_frame;
	GtkTable *grid;

	popup_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	set_up_window(GTK_WINDOW(popup_window));
	table = gtk_table_new(3, 2, FALSE);
	grid = GTK_TABLE(table);
	gtk_table_set_row_spacings(grid, 5);
	gtk_table_set_col_spacings(grid, 5);
	gtk_container_add(GTK_CONTAINER(popup_window), table);
	vol_frame = gtk_frame_new("Volume");
	apply_font(settings.font);
	gtk_frame_set_shadow_type(GTK_FRAME(vol_frame), GTK_SHADOW_ETCHED_IN);
	pcm_frame = gtk_frame_new("Master");
	gtk_frame_set_shadow_type(GTK_FRAME(pcm_frame), GTK_SHADOW_ETCHED_IN);
	attach_picture(grid, vol_picture, 0);
	attach_picture(grid, pcm_picture, 1);
	gtk_table_attach_defaults(grid, vol_frame, 1, 4, 0, 1);
	gtk_table_attach_defaults(grid, pcm_frame, 1, 4, 1, 2);
	if (settings.phoneviasysctl == 1) {
		headphones_check = gtk_check_button_new_with_label(
		    "Head Phones enable");
		attach_picture(grid, headphones_picture, 2);
		gtk_table_attach_defaults(grid, headphones_check, 1, 2, 2, 3);
	} else {
		headphones_picture.image = NULL;
		gtk_widget_set_size_request(popup_window, 280, 150);
	}
	vol_slider = new_level_slider();
	pcm_slider = new_level_slider();
	gtk_container_add(GTK_CONTAINER(vol_frame), vol_slider);
	gtk_container_add(GTK_CONTAINER(pcm_frame), pcm_slider);
	paint_text(popup_window);
}

GdkRectangle
popup_place(const GdkRectangle &area, const GdkRectangle *icon,
    GtkOrientation panel, gint x, gint y, gint width, gint height)
{
	GdkRectangle box = { x - width / 2, y - height / 2, width, height };

	box = fit_into(box, area);
	if (icon == NULL || !gdk_rectangle_intersect(&box, icon, NULL))
		return box;
	if (panel == GTK_ORIENTATION_HORIZONTAL) {
		bool above = icon->y + icon->height / 2 >
		    area.y + area.height / 2;
		box.y = above ? icon->y - height : icon->y + icon->height;
	} else {
		bool left = icon->x + icon->width / 2 > area.x + area.width / 2;
		box.x = left ? icon->x - width : icon->x + icon->width;
	}
	return fit_into(box, area);
}

// Where a popup, or its frame, of that size goes for the pointer it was
// shown for.
static GdkRectangle
place_at_anchor(gint width, gint height)
{
	GdkRectangle icon;
	GtkOrientation panel = GTK_ORIENTATION_HORIZONTAL;
	bool beside = tray_icon != NULL &&
	    gtk_status_icon_get_geometry(tray_icon, NULL, &icon, &panel);

	return popup_place(work_area_at(anchor_screen, anchor_x, anchor_y),
	    beside ? &icon : NULL, panel, anchor_x, anchor_y, width, height);
}

// The window manager may honour the place asked for or not; those tried
// here take it.
void
place_popup(GtkWidget *popup)
{
	GtkRequisition size;

	gdk_display_get_pointer(gtk_widget_get_display(popup), &anchor_screen,
	    &anchor_x, &anchor_y, NULL);
	fit_child(popup);
	gtk_widget_size_request(popup, &size);
	popup_box = place_at_anchor(size.width, size.height);
	gtk_window_move(GTK_WINDOW(popup), popup_box.x, popup_box.y);
}

// Setting the button from the kernel emits "clicked" when the state
// changes, so a default unit of 1 at start-up is written again as the
// headphone unit before the popup is ever shown.
void
connect_popup()
{
	g_signal_connect(pcm_slider, "value_changed",
	    G_CALLBACK(on_pcm_changed), NULL);
	g_signal_connect(vol_slider, "value_changed",
	    G_CALLBACK(on_vol_changed), NULL);
	if (settings.phoneviasysctl != 1)
		return;
	g_signal_connect(headphones_check, "clicked",
	    G_CALLBACK(on_headphones_clicked), headphones_check);
	if (read_default_unit() < 0) {
		printf("%d\n", errno);
		fflush(stdout);
	}
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(headphones_check),
	    default_unit == 1);
}

void
follow_default_unit()
{
	if (read_default_unit() < 0)
		show_unit_error(GTK_WINDOW(popup_window));
	if (headphones_check != NULL)
		gtk_toggle_button_set_active(
		    GTK_TOGGLE_BUTTON(headphones_check), default_unit == 1);
}

// Blocked: the kernel has the unit already, and the handler would write it
// once more.
void
show_default_unit(int unit)
{
	gpointer handler = reinterpret_cast<gpointer>(on_headphones_clicked);

	if (headphones_check == NULL ||
	    (unit != settings.phonehead && unit != settings.out))
		return;
	g_signal_handlers_block_by_func(headphones_check, handler,
	    headphones_check);
	gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(headphones_check),
	    unit == settings.phonehead);
	g_signal_handlers_unblock_by_func(headphones_check, handler,
	    headphones_check);
}

void
forget_popup_grab()
{
	popup_grabbed = 0;
	focus_by_grab = 0;
	focus_lost_under_grab = 0;
	stop_grab_retry();
}
