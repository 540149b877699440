// The volume popup, driven as GTK drives it.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <unistd.h>

#include "app/state.h"
#include "app/text.h"
#include "test_support.h"
#include "gui.h"
#include "ui/popup.h"
#include "ui/widgets.h"

namespace {

struct cell {
	std::string what;
	guint left, right, top, bottom;

	bool operator==(const cell &o) const
	{
		return what == o.what && left == o.left && right == o.right &&
		    top == o.top && bottom == o.bottom;
	}
};

std::ostream &
operator<<(std::ostream &out, const cell &c)
{
	return out << c.what << " " << c.left << "-" << c.right << "x" << c.top
		   << "-" << c.bottom;
}

std::string
describe(GtkWidget *w)
{
	if (GTK_IS_IMAGE(w))
		return "image";
	if (GTK_IS_FRAME(w))
		return std::string("frame ") +
		    gtk_frame_get_label(GTK_FRAME(w));
	if (GTK_IS_CHECK_BUTTON(w))
		return std::string("check ") +
		    gtk_button_get_label(GTK_BUTTON(w));
	return G_OBJECT_TYPE_NAME(w);
}

// The children of the popup's table in the order they were attached.
std::vector<cell>
cells()
{
	GtkWidget *table = gtk_bin_get_child(GTK_BIN(popup_window));
	GList *children = gtk_container_get_children(GTK_CONTAINER(table));
	std::vector<cell> all;

	for (GList *l = g_list_last(children); l != NULL; l = l->prev) {
		cell c{ describe(GTK_WIDGET(l->data)), 0, 0, 0, 0 };
		gtk_container_child_get(GTK_CONTAINER(table),
		    GTK_WIDGET(l->data), "left-attach", &c.left, "right-attach",
		    &c.right, "top-attach", &c.top, "bottom-attach", &c.bottom,
		    NULL);
		all.push_back(c);
	}
	g_list_free(children);
	return all;
}

class popup : public testing::Test {
protected:
	void SetUp() override { reset_program_state(); }

	void build(int phoneviasysctl)
	{
		settings.phoneviasysctl = phoneviasysctl;
		build_popup();
		connect_popup();
	}

	simulated_kernel kernel;
};

const std::vector<cell> two_rows = {
	{ "image", 0, 1, 0, 1 },
	{ "image", 0, 1, 1, 2 },
	{ "frame Volume", 1, 4, 0, 1 },
	{ "frame Master", 1, 4, 1, 2 },
};

TEST_F(popup, TwoRowsWithoutHeadphoneSwitching)
{
	build(2);
	EXPECT_EQ(cells(), two_rows);
	EXPECT_EQ(headphones_check, nullptr);
	gint w, h;
	gtk_widget_get_size_request(popup_window, &w, &h);
	EXPECT_EQ(w, 280);
	EXPECT_EQ(h, 150);
	EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(popup_window)));
	EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(popup_window)));
	EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(popup_window)));
	EXPECT_FALSE(gtk_widget_get_visible(popup_window));
}

// A font or a theme that needs more room than the fixed size grows the
// popup to its rows when it is shown, so that no mark is cut off.
TEST_F(popup, ShownSizeFitsItsRows)
{
	const struct {
		const char *font;
		bool grows;
	} cases[] = { { "Sans 8", false }, { "Sans 20", true } };

	for (const auto &c : cases) {
		SCOPED_TRACE(c.font);
		reset_program_state();
		copy_text(settings.font, sizeof settings.font, c.font);
		build(0);
		place_popup(popup_window);
		GtkRequisition rows;
		gtk_widget_size_request(
		    gtk_bin_get_child(GTK_BIN(popup_window)), &rows);
		gint w, h;
		gtk_widget_get_size_request(popup_window, &w, &h);
		EXPECT_EQ(w, rows.width > 280 ? rows.width + 20 : 280);
		EXPECT_EQ(h, c.grows ? rows.height + 20 : 150);
	}
	apply_font("Sans 8");
}

TEST_F(popup, HeadphoneRowWithSwitching)
{
	kernel.set("unit 0\n");
	build(1);
	std::vector<cell> three_rows = two_rows;
	three_rows.push_back({ "image", 0, 1, 2, 3 });
	three_rows.push_back({ "check Head Phones enable", 1, 2, 2, 3 });
	EXPECT_EQ(cells(), three_rows);
	gint w, h;
	gtk_widget_get_size_request(popup_window, &w, &h);
	EXPECT_EQ(h, 200);
}

std::vector<std::string>
pictures_opened(const simulated_kernel &kernel)
{
	std::vector<std::string> opened;

	for (const std::string &call : kernel.calls())
		if (call.rfind("watch ", 0) == 0)
			opened.push_back(call.substr(call.rfind('/') + 1));
	return opened;
}

std::vector<std::string>
empty_images()
{
	GtkWidget *table = gtk_bin_get_child(GTK_BIN(popup_window));
	GList *children = gtk_container_get_children(GTK_CONTAINER(table));
	std::vector<std::string> empty;

	for (GList *l = g_list_last(children); l != NULL; l = l->prev) {
		guint top;
		if (!GTK_IS_IMAGE(l->data) ||
		    gtk_image_get_storage_type(GTK_IMAGE(l->data)) !=
			GTK_IMAGE_EMPTY)
			continue;
		gtk_container_child_get(GTK_CONTAINER(table),
		    GTK_WIDGET(l->data), "top-attach", &top, NULL);
		empty.push_back("row " + std::to_string(top));
	}
	g_list_free(children);
	return empty;
}

std::vector<std::string>
accessible_names()
{
	std::vector<std::string> names;

	for (GtkWidget *w : { popup_window, vol_slider, pcm_slider }) {
		const char *name = atk_object_get_name(
		    gtk_widget_get_accessible(w));
		names.push_back(name != NULL ? name : "");
	}
	return names;
}

// The pictures are read when the popup first shows, each file once, and
// not at start-up; a second show reads none. A screen reader finds the
// popup and its sliders by name once they show.
TEST_F(popup, PicturesReadAtTheFirstShowOnly)
{
	const struct {
		int phoneviasysctl;
		std::vector<std::string> empty, read;
	} cases[] = {
		{ 0, { "row 0", "row 1" }, { "273.png", "431.png" } },
		{ 1, { "row 0", "row 1", "row 2" },
		    { "273.png", "431.png", "430.png" } },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.phoneviasysctl);
		reset_program_state();
		kernel.set("watch " TONVALE_ICON_DIR "\nunit 0\n");
		build(c.phoneviasysctl);
		EXPECT_EQ(empty_images(), c.empty);
		EXPECT_EQ(pictures_opened(kernel), std::vector<std::string>{});
		show_popup(popup_window);
		EXPECT_EQ(empty_images(), std::vector<std::string>{});
		EXPECT_EQ(pictures_opened(kernel), c.read);
		EXPECT_EQ(accessible_names(),
		    (std::vector<std::string>{ "Tonvale", "Volume",
			"Master" }));
		hide_popup(popup_window);
		show_popup(popup_window);
		EXPECT_EQ(pictures_opened(kernel), c.read);
		hide_popup(popup_window);
	}
}

TEST_F(popup, SlidersAsTheUserSeesThem)
{
	build(0);
	for (GtkWidget *slider : { vol_slider, pcm_slider }) {
		GtkAdjustment *adj = gtk_range_get_adjustment(
		    GTK_RANGE(slider));
		EXPECT_EQ(gtk_adjustment_get_lower(adj), 0);
		EXPECT_EQ(gtk_adjustment_get_upper(adj), 100);
		EXPECT_EQ(gtk_adjustment_get_step_increment(adj), 1);
		EXPECT_EQ(gtk_adjustment_get_page_increment(adj), 10);
		EXPECT_EQ(gtk_scale_get_digits(GTK_SCALE(slider)), 0);
		EXPECT_EQ(gtk_scale_get_value_pos(GTK_SCALE(slider)),
		    GTK_POS_LEFT);
	}
	gchar *font = NULL;
	g_object_get(gtk_settings_get_default(), "gtk-font-name", &font, NULL);
	EXPECT_STREQ(font, "Sans 8");
	g_free(font);
}

TEST_F(popup, SliderWritesItsChannelUnderTheLock)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n");
	build(0);
	gtk_range_set_value(GTK_RANGE(pcm_slider), 40.7);
	EXPECT_EQ(cur_pcm, 40);
	EXPECT_EQ(pcm_changed, 1);
	EXPECT_EQ(vol_changed, 0);
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "open /dev/mixer = N",
		"ioctl /dev/mixer DEVMASK = 0x00000011",
		"ioctl /dev/mixer RECMASK = 0x00000000",
		"ioctl /dev/mixer RECSRC = 0x00000000",
		"ioctl /dev/mixer READ(pcm) = 0x00000000",
		"ioctl /dev/mixer WRITE(pcm) 0x00002828 = 0",
		"close /dev/mixer N" }));
	EXPECT_EQ(pthread_mutex_trylock(&mixer_lock), 0);
	pthread_mutex_unlock(&mixer_lock);
}

TEST_F(popup, DraggingWritesEveryValue)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	build(0);
	for (int v : { 10, 11, 12 })
		gtk_range_set_value(GTK_RANGE(vol_slider), v);
	int writes = 0;
	for (const auto &call : kernel.calls())
		writes += call.find("WRITE(vol)") != std::string::npos;
	EXPECT_EQ(writes, 3);
	EXPECT_EQ(cur_vol, 12);
}

TEST_F(popup, DefaultUnitOneAtStartWritesHeadphoneUnit)
{
	kernel.set("unit 1\n");
	settings.phonehead = 2;
	settings.out = 3;
	build(1);
	EXPECT_TRUE(
	    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(headphones_check)));
	EXPECT_FALSE(gtk_widget_get_visible(popup_window));
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "sysctl hw.snd.default_unit = 1",
		"sysctl hw.snd.default_unit 2 = 1" }));
}

TEST_F(popup, OtherDefaultUnitAtStartWritesNothing)
{
	// The comparison is with unit 1, not with the headphone unit.
	kernel.set("unit 2\n");
	settings.phonehead = 2;
	build(1);
	EXPECT_FALSE(
	    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(headphones_check)));
	EXPECT_EQ(kernel.calls(),
	    std::vector<std::string>{ "sysctl hw.snd.default_unit = 2" });
}

TEST_F(popup, FailedReadAtStartOnlyPrintsTheNumber)
{
	kernel.set("unit 1\nunit-fail read EIO\n");
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	build(1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "5\n");
	EXPECT_FALSE(
	    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(headphones_check)));
	EXPECT_EQ(error_dialog, nullptr);
}

TEST_F(popup, ClickSwitchesBetweenTheUnits)
{
	kernel.set("unit 0\n");
	settings.phonehead = 2;
	settings.out = 3;
	build(1);
	gtk_button_clicked(GTK_BUTTON(headphones_check));
	gtk_button_clicked(GTK_BUTTON(headphones_check));
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "sysctl hw.snd.default_unit = 0",
		"sysctl hw.snd.default_unit 2 = 0",
		"sysctl hw.snd.default_unit 3 = 2" }));
}

TEST_F(popup, FailedWriteReportsThenShowsDialog)
{
	kernel.set("unit 0\nunit-refuse 2 EINVAL\n");
	settings.phonehead = 2;
	build(1);
	std::string text;
	answer_error_dialog(&text);
	testing::internal::CaptureStderr();
	gtk_button_clicked(GTK_BUTTON(headphones_check));
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    "Sysctl hw.snd.default_unit: Invalid argument\n");
	EXPECT_EQ(text, "Sysctl hw.snd.default_unit: Invalid argument");
	EXPECT_EQ(error_dialog, nullptr);
}

// A write that fails leaves the button showing the unit the kernel has,
// or, when it cannot be read either, the state before the click; nothing
// is written for it.
TEST_F(popup, FailedWriteShowsTheKernelsUnit)
{
	const struct {
		const char *kernel;
		bool before, after;
		std::vector<std::string> calls;
	} cases[] = {
		{ "unit 0\nunit-refuse 2 EPERM\n", false, false,
		    { "sysctl hw.snd.default_unit 2 = -1 EPERM",
			"sysctl hw.snd.default_unit = 0" } },
		{ "unit 1\nunit-refuse 3 EPERM\n", true, true,
		    { "sysctl hw.snd.default_unit 3 = -1 EPERM",
			"sysctl hw.snd.default_unit = 1" } },
		// Another program moved the unit to 1 meanwhile.
		{ "unit 1\nunit-refuse 2 EPERM\n", false, true,
		    { "sysctl hw.snd.default_unit 2 = -1 EPERM",
			"sysctl hw.snd.default_unit = 1" } },
		{ "unit 0\nunit-fail write EIO\nunit-fail read EIO\n", false,
		    false,
		    { "sysctl hw.snd.default_unit 2 = -1 EIO",
			"sysctl hw.snd.default_unit = -1 EIO" } },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.kernel);
		reset_program_state();
		kernel.set("unit 0\n");
		settings.phonehead = 2;
		settings.out = 3;
		build(1);
		gtk_toggle_button_set_active(
		    GTK_TOGGLE_BUTTON(headphones_check), c.before);
		kernel.set(c.kernel);
		std::string text;
		answer_error_dialog(&text);
		testing::internal::CaptureStderr();
		gtk_button_clicked(GTK_BUTTON(headphones_check));
		testing::internal::GetCapturedStderr();
		EXPECT_EQ(gtk_toggle_button_get_active(
			      GTK_TOGGLE_BUTTON(headphones_check)),
		    c.after);
		EXPECT_EQ(kernel.calls(), c.calls);
	}
}

// The popup as a left click on the icon shows it: once it is viewable, it
// takes the pointer and the keyboard.
void
show_popup()
{
	show_popup(popup_window);
	gdk_display_sync(gdk_display_get_default());
	settle();
}

// Lets the focus events of a hiding, which come from the server, arrive
// before the next showing, which they must not reach.
void
settle_hiding()
{
	gdk_display_sync(gdk_display_get_default());
	settle();
}

// Another window of the program takes the pointer and the keyboard.
void
break_grab()
{
	GdkEvent *event = gdk_event_new(GDK_GRAB_BROKEN);
	event->grab_broken.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(popup_window)));
	event->grab_broken.keyboard = TRUE;
	gtk_widget_event(popup_window, event);
	gdk_event_free(event);
}

// Another client of the display, such as a window manager or a program
// that holds the keyboard for a moment.
class other_client {
public:
	other_client()
	    : display(
		  XOpenDisplay(gdk_display_get_name(gdk_display_get_default())))
	{
	}
	~other_client() { XCloseDisplay(display); }
	other_client(const other_client &) = delete;
	other_client &operator=(const other_client &) = delete;

	bool grab_keyboard()
	{
		bool taken = XGrabKeyboard(display, DefaultRootWindow(display),
				 False, GrabModeAsync, GrabModeAsync,
				 CurrentTime) == GrabSuccess;
		XSync(display, False);
		return taken;
	}
	void ungrab_keyboard()
	{
		XUngrabKeyboard(display, CurrentTime);
		XSync(display, False);
	}
	// Maps a window of its own and gives it the focus, as a program
	// calling for the focus does; the focus goes back to the pointer
	// when the client leaves.
	void take_focus()
	{
		Window own = XCreateSimpleWindow(display,
		    DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
		XMapWindow(display, own);
		XSync(display, False);
		XSetInputFocus(display, own, RevertToPointerRoot, CurrentTime);
		XSync(display, False);
	}
	void unmap(GtkWidget *window)
	{
		XUnmapWindow(display,
		    GDK_WINDOW_XID(gtk_widget_get_window(window)));
		XSync(display, False);
	}
	void map(GtkWidget *window)
	{
		XMapWindow(display,
		    GDK_WINDOW_XID(gtk_widget_get_window(window)));
		XSync(display, False);
	}

private:
	Display *display;
};

// The X server's focus event (FocusIn or FocusOut) of that mode and
// detail at the popup.
void
send_focus(int type, int mode, int detail)
{
	GdkWindow *window = gtk_widget_get_window(popup_window);
	XEvent event = {};

	event.xfocus.type = type;
	event.xfocus.window = GDK_WINDOW_XID(window);
	event.xfocus.mode = mode;
	event.xfocus.detail = detail;
	XSendEvent(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), False,
	    FocusChangeMask, &event);
	gdk_display_sync(gdk_display_get_default());
	settle();
}

// Runs the main loop for that long, for the popup's timers.
void
wait_ms(int ms)
{
	for (int i = 0; i < ms / 10; i++) {
		settle();
		usleep(10000);
	}
	settle();
}

// What the window manager's close sends: GTK destroys a window whose
// handlers leave the event unhandled.
void
window_manager_close()
{
	GdkEvent *event = gdk_event_new(GDK_DELETE);
	event->any.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(popup_window)));
	gtk_main_do_event(event);
	gdk_event_free(event);
	settle();
}

struct focus_case {
	const char *name;
	bool grabbed;
	int mode, detail;
	bool hides;
};

// What the X server sends as the popup takes or leaves its grab, or as the
// focus moves while it is shown.
const focus_case focus_cases[] = {
	{ "ItsGrabTaken", true, NotifyGrab, NotifyNonlinear, false },
	{ "ItsGrabEnded", true, NotifyUngrab, NotifyNonlinear, false },
	{ "AnotherWindowUnderTheGrab", true, NotifyWhileGrabbed,
	    NotifyNonlinear, true },
	{ "AnAncestorUnderTheGrab", true, NotifyWhileGrabbed, NotifyAncestor,
	    true },
	{ "ItsOwnChildUnderTheGrab", true, NotifyWhileGrabbed, NotifyInferior,
	    false },
	{ "ThePointerUnderTheGrab", true, NotifyWhileGrabbed, NotifyPointer,
	    false },
	{ "AnotherWindowWithoutTheGrab", false, NotifyNormal, NotifyNonlinear,
	    true },
	{ "AnotherClientsGrabWithoutTheGrab", false, NotifyGrab,
	    NotifyNonlinear, false },
};

TEST_F(popup, HidesOnARealLossOfTheFocusOnly)
{
	build(0);
	for (const focus_case &c : focus_cases) {
		SCOPED_TRACE(c.name);
		show_popup();
		if (!c.grabbed)
			break_grab();
		send_focus(FocusIn, NotifyNormal, NotifyNonlinear);
		send_focus(FocusOut, c.mode, c.detail);
		EXPECT_EQ(gtk_widget_get_visible(popup_window), !c.hides);
		EXPECT_EQ(popup_visible, c.hides ? 0 : 1);
		hide_popup(popup_window);
		settle_hiding();
	}
}

// The pointer stays on the icon after its click, and the icon's tooltip,
// which tells the same levels, would come up over the popup: it is off
// while the popup shows, whoever hides it.
TEST_F(popup, IconTooltipOffWhileShown)
{
	build(0);
	tray_icon = gtk_status_icon_new();
	const std::pair<const char *, void (*)()> hides[] = {
		{ "click", [] { toggle_popup(popup_window); } },
		{ "Escape", [] { press_escape(popup_window); } },
		{ "window manager", window_manager_close },
	};
	for (const auto &hide : hides) {
		show_popup();
		EXPECT_FALSE(gtk_status_icon_get_has_tooltip(tray_icon))
		    << hide.first;
		hide.second();
		EXPECT_TRUE(gtk_status_icon_get_has_tooltip(tray_icon))
		    << hide.first;
		settle_hiding();
	}
}

// The root's property changes, which come at every change of the active
// window anywhere, are asked for while the popup shows and no longer.
TEST_F(popup, WatchesTheRootOnlyWhileShown)
{
	GdkWindow *root = gdk_get_default_root_window();
	auto watched = [root] {
		return (gdk_window_get_events(root) &
			   GDK_PROPERTY_CHANGE_MASK) != 0;
	};

	build(0);
	ASSERT_FALSE(watched());
	for (int round = 0; round < 2; round++) {
		show_popup();
		EXPECT_TRUE(watched()) << round;
		hide_popup(popup_window);
		EXPECT_FALSE(watched()) << round;
		settle_hiding();
	}
}

// Without a window manager the keyboard's focus follows the pointer, and
// GDK tells the pointer leaving a window as a loss of the focus: the popup
// that maps under the pointer and then moves away from it, as a program
// moves it after a change of its size, stays.
TEST_F(popup, StaysAsThePointerLeavesIt)
{
	GdkDisplay *display = gdk_display_get_default();

	build(0);
	gdk_display_warp_pointer(display,
	    gdk_display_get_default_screen(display), 300, 300);
	show_popup(popup_window);
	gtk_window_move(GTK_WINDOW(popup_window), 0, 0);
	gdk_display_sync(display);
	settle();
	EXPECT_EQ(popup_visible, 1);
}

// Another client holds the keyboard as the popup maps: the popup takes it
// once the other lets go, and where that takes too long, it goes when the
// focus moves to another window.
TEST_F(popup, KeyboardHeldByAnotherClientAtMapping)
{
	build(0);
	for (int held_ms : { 200, 900 }) {
		SCOPED_TRACE(held_ms);
		bool grabbed = held_ms < 500;
		other_client other;
		ASSERT_TRUE(other.grab_keyboard());
		show_popup();
		wait_ms(held_ms);
		other.ungrab_keyboard();
		wait_ms(300);
		EXPECT_EQ(other.grab_keyboard(), !grabbed)
		    << "the popup's grab";
		other.ungrab_keyboard();
		if (!grabbed) {
			other.take_focus();
			settle();
			EXPECT_EQ(popup_visible, 0);
		}
		hide_popup(popup_window);
		settle_hiding();
	}
}

// A window manager that minimises the popup, or hides it for show-desktop,
// unmaps it: it counts as hidden, and one click shows it again; mapped
// again by the window manager alone, it goes.
TEST_F(popup, UnmappedByTheWindowManagerCountsAsHidden)
{
	build(0);
	other_client window_manager;
	for (bool click : { true, false }) {
		SCOPED_TRACE(click ? "click" : "mapped uninvited");
		show_popup();
		window_manager.unmap(popup_window);
		gdk_display_sync(gdk_display_get_default());
		settle();
		EXPECT_EQ(popup_visible, 0);
		if (click)
			toggle_popup(popup_window);
		else
			window_manager.map(popup_window);
		gdk_display_sync(gdk_display_get_default());
		settle();
		EXPECT_EQ(popup_visible, click ? 1 : 0);
		EXPECT_EQ(
		    gdk_window_is_viewable(gtk_widget_get_window(popup_window)),
		    click);
		hide_popup(popup_window);
		settle_hiding();
	}
}

TEST_F(popup, CloseAndEscapeHideItAndItLivesOn)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	build(0);
	GtkWidget *alive = popup_window;
	g_object_add_weak_pointer(G_OBJECT(alive), (gpointer *)&alive);
	const std::pair<const char *, void (*)()> closes[] = {
		{ "window manager", window_manager_close },
		{ "Escape", [] { press_escape(popup_window); } },
	};
	for (const auto &close : closes) {
		show_popup();
		close.second();
		ASSERT_NE(alive, nullptr) << close.first;
		EXPECT_FALSE(gtk_widget_get_visible(popup_window))
		    << close.first;
		EXPECT_EQ(popup_visible, 0) << close.first;
	}
	g_object_remove_weak_pointer(G_OBJECT(alive), (gpointer *)&alive);
	gtk_range_set_value(GTK_RANGE(vol_slider), 12);
	EXPECT_EQ(kernel.calls().back(), "close /dev/mixer N");
	EXPECT_EQ(cur_vol, 12);
}

struct place_case {
	const char *name;
	GdkRectangle area;
	bool has_icon;
	GdkRectangle icon;
	GtkOrientation panel;
	gint x, y, width, height;
	GdkRectangle want;
};

// A 1024 by 768 screen with a panel 24 high, or wide, at one edge; where a
// window manager reserves the panel's space, the work area leaves it out.
const place_case place_cases[] = {
	{ "BottomPanelWorkAreaAbove", { 0, 0, 1024, 744 }, true,
	    { 1001, 745, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 1012, 756, 280,
	    150, { 744, 594, 280, 150 } },
	{ "BottomPanelNoWorkAreaAboveTheIcon", { 0, 0, 1024, 768 }, true,
	    { 1001, 745, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 1012, 756, 280,
	    200, { 744, 545, 280, 200 } },
	{ "TopPanelWorkAreaBelow", { 0, 24, 1024, 744 }, true,
	    { 1001, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 1012, 12, 280, 150,
	    { 744, 24, 280, 150 } },
	{ "TopPanelNoWorkAreaBelowTheIcon", { 0, 0, 1024, 768 }, true,
	    { 1001, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 1012, 12, 280, 150,
	    { 744, 23, 280, 150 } },
	{ "IconInTheMiddleOfTheTopPanel", { 0, 0, 1024, 768 }, true,
	    { 500, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 511, 12, 280, 150,
	    { 371, 23, 280, 150 } },
	{ "RightPanelLeftOfTheIcon", { 0, 0, 1024, 768 }, true,
	    { 1001, 400, 22, 22 }, GTK_ORIENTATION_VERTICAL, 1012, 411, 280,
	    150, { 721, 336, 280, 150 } },
	{ "LeftPanelRightOfTheIcon", { 0, 0, 1024, 768 }, true,
	    { 1, 400, 22, 22 }, GTK_ORIENTATION_VERTICAL, 12, 411, 280, 150,
	    { 23, 336, 280, 150 } },
	{ "AwayFromTheIconCentredOnThePointer", { 0, 0, 1024, 744 }, true,
	    { 1001, 745, 22, 22 }, GTK_ORIENTATION_HORIZONTAL, 500, 400, 280,
	    150, { 360, 325, 280, 150 } },
	{ "NoIconOnlyInsideTheArea", { 0, 24, 1024, 744 }, false, {},
	    GTK_ORIENTATION_HORIZONTAL, 1012, 12, 280, 150,
	    { 744, 24, 280, 150 } },
	{ "SecondMonitor", { 1024, 0, 800, 600 }, true, { 1801, 577, 22, 22 },
	    GTK_ORIENTATION_HORIZONTAL, 1812, 588, 280, 150,
	    { 1544, 427, 280, 150 } },
	{ "HigherThanTheAreaFromItsTop", { 0, 24, 1024, 744 }, false, {},
	    GTK_ORIENTATION_HORIZONTAL, 500, 400, 280, 800,
	    { 360, 24, 280, 800 } },
};

// GoogleTest would print the bytes, padding and all.
void
PrintTo(const place_case &c, std::ostream *out)
{
	*out << c.name;
}

class popup_place_test : public testing::TestWithParam<place_case> {};

TEST_P(popup_place_test, Places)
{
	const place_case &c = GetParam();
	GdkRectangle box = popup_place(c.area, c.has_icon ? &c.icon : NULL,
	    c.panel, c.x, c.y, c.width, c.height);

	EXPECT_EQ(std::vector<gint>({ box.x, box.y, box.width, box.height }),
	    std::vector<gint>(
		{ c.want.x, c.want.y, c.want.width, c.want.height }));
}

INSTANTIATE_TEST_SUITE_P(, popup_place_test, testing::ValuesIn(place_cases),
    case_name());

} // namespace
