// The Mixer window against the simulated device.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "app/state.h"
#include "test_support.h"
#include "gui.h"
#include "mixer/channels.h"
#include "ui/mixer_window.h"
#include "ui/widgets.h"
#include "ui/popup.h"
#include "ui/tray.h"

namespace {

// The window's table, in the window or in the scrolled part of it.
GtkWidget *
channel_table()
{
	GtkWidget *child = gtk_bin_get_child(GTK_BIN(mixer_window));

	while (!GTK_IS_TABLE(child))
		child = gtk_bin_get_child(GTK_BIN(child));
	return child;
}

// What each row of the window's table holds, top to bottom.
std::vector<std::string>
rows()
{
	GtkWidget *table = channel_table();
	GList *children = gtk_container_get_children(GTK_CONTAINER(table));
	std::map<guint, std::string> by_row;

	for (GList *l = children; l != NULL; l = l->next) {
		GtkWidget *w = GTK_WIDGET(l->data);
		guint left, top;
		gtk_container_child_get(GTK_CONTAINER(table), w, "left-attach",
		    &left, "top-attach", &top, NULL);
		std::string &row = by_row[top];
		if (GTK_IS_IMAGE(w) && left == 0)
			row = "picture " + row;
		else if (GTK_IS_FRAME(w))
			row += gtk_frame_get_label(GTK_FRAME(w));
	}
	g_list_free(children);
	std::vector<std::string> all;
	for (const auto &r : by_row)
		all.push_back(r.second);
	return all;
}

gint
requested_height()
{
	gint w, h;

	gtk_widget_get_size_request(mixer_window, &w, &h);
	EXPECT_EQ(w, 300);
	return h;
}

std::vector<std::string>
writes(const simulated_kernel &kernel)
{
	std::vector<std::string> seen;

	for (const auto &call : kernel.calls())
		if (call.find("WRITE") != std::string::npos)
			seen.push_back(call);
	return seen;
}

void
close_window()
{
	GdkEvent *event = gdk_event_new(GDK_DELETE);
	gboolean handled;

	event->any.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(mixer_window)));
	g_signal_emit_by_name(mixer_window, "delete-event", event, &handled);
	gdk_event_free(event);
}

class mixer_window_test : public testing::Test {
protected:
	void SetUp() override
	{
		reset_program_state();
		build_popup();
	}

	void open() { on_mixer(NULL, popup_window); }

	simulated_kernel kernel;
};

TEST_F(mixer_window_test, RowsInChannelOrderWithTwoPictures)
{
	kernel.set("watch " TONVALE_ICON_DIR "\nnode /dev/mixer\n"
		   "channel cd 0 0\nchannel line 0 0\nchannel pcm 0 0\n"
		   "channel vol 0 0\nchannel mic 0 0\nchannel bass 0 0\n");
	open();
	EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(mixer_window)),
	    "Tonvale - Mixer");
	EXPECT_EQ(rows(),
	    (std::vector<std::string>{ "picture vol", "bass", "picture pcm",
		"line", "mic", "cd" }));
	EXPECT_EQ(requested_height(), 390);
	EXPECT_TRUE(gtk_widget_get_visible(mixer_window));
}

TEST_F(mixer_window_test, NoPicturesWithoutVolAndPcm)
{
	kernel.set("node /dev/mixer\nchannel line 0 0\n");
	open();
	EXPECT_EQ(rows(), std::vector<std::string>{ "line" });
	EXPECT_EQ(requested_height(), 65);
}

// A font that needs more room than 65 pixels a row grows the window to its
// rows, so that the last row is not cut off.
TEST_F(mixer_window_test, LargeFontGrowsTheWindowToItsRows)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n");
	apply_font("Sans 20");
	open();
	GtkRequisition rows;
	gtk_widget_size_request(gtk_bin_get_child(GTK_BIN(mixer_window)),
	    &rows);
	apply_font("Sans 8");
	EXPECT_GT(rows.height, 130);
	EXPECT_EQ(requested_height(), rows.height + 10);
}

TEST_F(mixer_window_test, NoReadableChannelIsEmpty)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nfail READ vol EIO\n");
	testing::internal::CaptureStderr();
	open();
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(rows(), std::vector<std::string>{});
	// GTK keeps a requested height of 0 as 1.
	EXPECT_EQ(requested_height(), 1);
}

TEST_F(mixer_window_test, FailedChannelLeftOutNextTakesItsRow)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n"
		   "channel line 0 0\nfail READ pcm EIO\n");
	testing::internal::CaptureStderr();
	open();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(rows(), (std::vector<std::string>{ "picture vol", "line" }));
	EXPECT_EQ(find_channel("line"), 1);
	// Once while building the registry, once in the first refresh.
	std::string line = std::string(progname()) +
	    ": MIXER_READ: Input/output error\n";
	EXPECT_EQ(err, line + line);
}

// Opening the window shows every level as it stands, unequal sides and a
// level above 100 too, and writes none; so does the refresh on DragonFly,
// where a write would close the device under the refresh's descriptor.
TEST_F(mixer_window_test, OpeningWritesNothing)
{
	const char *devices[] = {
		"node /dev/mixer\nchannel vol 30 70\nchannel pcm 0 50\n"
		"channel line 120 100\n",
		"node /dev/mixer\nbusy-flag 0\nchannel vol 30 70\n"
		"channel pcm 40 40\nchannel line 50 50\nchannel mic 20 20\n"
		"channel cd 60 60\n",
	};

	for (const char *device : devices) {
		SCOPED_TRACE(device);
		kernel.set(device);
		testing::internal::CaptureStderr();
		open();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(writes(kernel), std::vector<std::string>{});
		EXPECT_EQ(gtk_range_get_value(GTK_RANGE(channel_sliders[0])),
		    30);
		EXPECT_EQ(vol_changed, 0);
		close_window();
	}
}

TEST_F(mixer_window_test, FractionIsTruncated)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n");
	open();
	gtk_range_set_value(GTK_RANGE(channel_sliders[1]), 37.9);
	EXPECT_EQ(writes(kernel),
	    std::vector<std::string>{
		"ioctl /dev/mixer WRITE(pcm) 0x00002525 = 0" });
}

TEST_F(mixer_window_test, PollRefreshesAndWritesNothingBack)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel line 0 0\n");
	open();
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel line 44 10\n");
	GtkStatusIcon *icon = gtk_status_icon_new();
	on_poll(icon);
	EXPECT_EQ(gtk_range_get_value(GTK_RANGE(channel_sliders[1])), 44);
	EXPECT_EQ(writes(kernel), std::vector<std::string>{});
	// The user's move keeps the balance the other program set.
	gtk_range_set_value(GTK_RANGE(channel_sliders[1]), 22);
	EXPECT_EQ(writes(kernel),
	    std::vector<std::string>{
		"ioctl /dev/mixer WRITE(line) 0x00000516 = 0" });
	g_object_unref(icon);
}

TEST_F(mixer_window_test, FailedReadInRefreshKeepsTheSlider)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel line 44 44\n");
	open();
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel line 10 10\n"
		   "fail READ line EIO\n");
	testing::internal::CaptureStderr();
	refresh_channel_sliders();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    std::string(progname()) + ": MIXER_READ: Input/output error\n");
	EXPECT_EQ(gtk_range_get_value(GTK_RANGE(channel_sliders[1])), 44);
	EXPECT_EQ(writes(kernel), std::vector<std::string>{});
}

TEST_F(mixer_window_test, ReopeningShowsTheNewChannels)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n");
	open();
	close_window();
	EXPECT_EQ(mixer_window, nullptr);
	kernel.set("node /dev/mixer\nchannel pcm 0 0\nchannel cd 0 0\n");
	open();
	EXPECT_EQ(rows(), (std::vector<std::string>{ "picture pcm", "cd" }));
	EXPECT_EQ(find_channel("cd"), 1);
}

TEST_F(mixer_window_test, OpeningTwicePresentsTheOpenWindow)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\nchannel pcm 0 0\n");
	open();
	GtkWidget *first = mixer_window;
	GtkWidget *slider = channel_sliders[1];
	open();
	EXPECT_EQ(mixer_window, first);
	gtk_range_set_value(GTK_RANGE(slider), 12);
	EXPECT_EQ(writes(kernel),
	    std::vector<std::string>{
		"ioctl /dev/mixer WRITE(pcm) 0x00000c0c = 0" });
}

TEST_F(mixer_window_test, EscapeClosesAsTheWindowManagerDoes)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	open();
	press_escape(mixer_window);
	EXPECT_EQ(mixer_window, nullptr);
	open();
	EXPECT_EQ(rows(), std::vector<std::string>{ "picture vol" });
}

// The OSS channel names in device order.
const char *const all_channels[] = { "vol", "bass", "treble", "synth", "pcm",
	"speaker", "line", "mic", "cd", "mix", "pcm2", "rec", "igain", "ogain",
	"line1", "line2", "line3", "dig1", "dig2", "dig3", "phin", "phout",
	"video", "radio", "monitor" };

struct height_case {
	const char *name;
	std::vector<long> work_area; // none: the whole 1024 by 768 screen
	int channels;
	gint height;
	bool scrolls;
};

const height_case height_cases[] = {
	{ "SixFit", {}, 6, 390, false },
	{ "ElevenFitTheScreen", {}, 11, 715, false },
	{ "TwelveScrollInTheScreen", {}, 12, 768, true },
	{ "AllScrollInTheScreen", {}, 25, 768, true },
	{ "TenFitTheWorkArea", { 0, 24, 1024, 700 }, 10, 650, false },
	{ "ElevenScrollInTheWorkArea", { 0, 24, 1024, 700 }, 11, 700, true },
	{ "CurrentDesktopsWorkArea", { 0, 0, 1024, 768, 0, 0, 1024, 500 }, 11,
	    500, true },
};

// GoogleTest would print the bytes, padding and all.
void
PrintTo(const height_case &c, std::ostream *out)
{
	*out << c.name;
}

class mixer_height : public mixer_window_test,
		     public testing::WithParamInterface<height_case> {
protected:
	void TearDown() override
	{
		set_root_cardinals("_NET_WORKAREA", {});
		set_root_cardinals("_NET_CURRENT_DESKTOP", {});
	}
};

// Each row keeps the height it has where all fit, 65 less the border's
// share, and the scrolled part reaches the last row.
TEST_P(mixer_height, CappedToTheWorkArea)
{
	const height_case &c = GetParam();
	std::string device = "node /dev/mixer\n";
	for (int i = 0; i < c.channels; i++)
		device += std::string("channel ") + all_channels[i] + " 0 0\n";
	kernel.set(device);
	set_root_cardinals("_NET_WORKAREA", c.work_area);
	set_root_cardinals("_NET_CURRENT_DESKTOP",
	    c.work_area.size() > 4 ? std::vector<long>{ 1 } :
				     std::vector<long>{});
	open();
	settle();
	EXPECT_EQ(requested_height(), c.height);
	EXPECT_EQ(rows().size(), (size_t)c.channels);
	GtkWidget *child = gtk_bin_get_child(GTK_BIN(mixer_window));
	ASSERT_EQ(GTK_IS_SCROLLED_WINDOW(child), c.scrolls);
	if (!c.scrolls)
		return;
	GtkAdjustment *rows_scrolled = gtk_scrolled_window_get_vadjustment(
	    GTK_SCROLLED_WINDOW(child));
	EXPECT_EQ(gtk_adjustment_get_upper(rows_scrolled),
	    65 * c.channels - 10);
	EXPECT_LT(gtk_adjustment_get_page_size(rows_scrolled),
	    gtk_adjustment_get_upper(rows_scrolled));
}

INSTANTIATE_TEST_SUITE_P(, mixer_height, testing::ValuesIn(height_cases),
    case_name());

// Tab and Shift+Tab through all 25 rows of a scrolled window: the view
// follows the focus, showing the whole row of the focused slider.
TEST_F(mixer_window_test, FocusedRowScrollsIntoView)
{
	std::string device = "node /dev/mixer\n";
	for (const char *name : all_channels)
		device += std::string("channel ") + name + " 0 0\n";
	kernel.set(device);
	open();
	settle();
	GtkWidget *scroller = gtk_bin_get_child(GTK_BIN(mixer_window));
	ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(scroller));
	GtkAdjustment *view = gtk_scrolled_window_get_vadjustment(
	    GTK_SCROLLED_WINDOW(scroller));
	int n = (int)(sizeof all_channels / sizeof *all_channels);
	std::vector<std::string> hidden;
	for (GtkDirectionType way :
	    { GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD })
		for (int i = 0; i < n; i++) {
			gtk_widget_child_focus(mixer_window, way);
			settle();
			GtkWidget *focus = gtk_window_get_focus(
			    GTK_WINDOW(mixer_window));
			ASSERT_TRUE(GTK_IS_SCALE(focus));
			GtkAllocation row;
			gtk_widget_get_allocation(gtk_widget_get_parent(focus),
			    &row);
			double top = gtk_adjustment_get_value(view);
			double bottom = top +
			    gtk_adjustment_get_page_size(view);
			if (row.y < top || row.y + row.height > bottom)
				hidden.push_back(gtk_frame_get_label(
				    GTK_FRAME(gtk_widget_get_parent(focus))));
		}
	EXPECT_EQ(hidden, std::vector<std::string>{});
	// The window manager's frame takes its height from the view later.
	gtk_widget_grab_focus(channel_sliders[n - 1]);
	settle();
	gint w, h;
	gtk_widget_get_size_request(mixer_window, &w, &h);
	double page = gtk_adjustment_get_page_size(view);
	gtk_widget_set_size_request(mixer_window, w, h - 30);
	// The X server resizes the window, and GTK its view, a moment later.
	for (int tries = 0;
	     tries < 200 && gtk_adjustment_get_page_size(view) == page;
	     tries++) {
		gdk_display_sync(gdk_display_get_default());
		settle();
		g_usleep(5000);
	}
	ASSERT_LT(gtk_adjustment_get_page_size(view), page);
	GtkWidget *last = gtk_widget_get_parent(
	    gtk_window_get_focus(GTK_WINDOW(mixer_window)));
	GtkAllocation row;
	gtk_widget_get_allocation(last, &row);
	EXPECT_LE(row.y + row.height,
	    gtk_adjustment_get_value(view) +
		gtk_adjustment_get_page_size(view));
}

// Pictures that cannot be loaded show GTK's missing-image picture, and
// are named once, not at every opening.
TEST_F(mixer_window_test, MissingPicturesNamedOnceAcrossOpenings)
{
	kernel.set("hide " TONVALE_ICON_DIR "\nnode /dev/mixer\n"
		   "channel vol 0 0\nchannel pcm 0 0\n");
	testing::internal::CaptureStderr();
	open();
	close_window();
	open();
	std::string told = testing::internal::GetCapturedStderr();
	const std::string prefix = std::string(progname()) + ": ";
	size_t second = told.find('\n') + 1;
	EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
	EXPECT_EQ(told.rfind(prefix, 0), 0u) << told;
	EXPECT_EQ(told.compare(second, prefix.size(), prefix), 0) << told;
	EXPECT_LT(told.find(TONVALE_ICON_DIR "273.png"), second) << told;
	EXPECT_NE(told.find(TONVALE_ICON_DIR "431.png", second),
	    std::string::npos)
	    << told;
	GtkWidget *table = gtk_bin_get_child(GTK_BIN(mixer_window));
	GList *children = gtk_container_get_children(GTK_CONTAINER(table));
	int missing = 0;
	for (GList *l = children; l != NULL; l = l->next) {
		gchar *stock = NULL;
		if (GTK_IS_IMAGE(l->data) &&
		    gtk_image_get_storage_type(GTK_IMAGE(l->data)) ==
			GTK_IMAGE_STOCK)
			gtk_image_get_stock(GTK_IMAGE(l->data), &stock, NULL);
		missing += stock != NULL &&
		    strcmp(stock, GTK_STOCK_MISSING_IMAGE) == 0;
	}
	g_list_free(children);
	EXPECT_EQ(missing, 2);
}

} // namespace
