// The level display: what it tells, when it stays away, and where it goes.
#include <gtest/gtest.h>

#include "app/state.h"
#include "test_support.h"
#include "gui.h"
#include "ui/osd.h"
#include "ui/widgets.h"

namespace {

class osd : public testing::Test {
protected:
	void SetUp() override { reset_program_state(); }

	simulated_kernel kernel;
};

struct level_case {
	const char *sides;
	const char *text;
	double fraction;
};

// The level is the left side, as on the sliders, and above 100 shows as
// 100.
const level_case level_cases[] = {
	{ "45 45", "Volume 45%", 0.45 },
	{ "30 70", "Volume 30%", 0.30 },
	{ "0 0", "Volume muted", 0 },
	{ "127 127", "Volume 100%", 1 },
};

// One window tells each level in turn, as the device has it.
TEST_F(osd, TellsTheLevelOnTheDevice)
{
	for (const auto &c : level_cases) {
		kernel.set("node /dev/mixer\nchannel vol " +
		    std::string(c.sides) + "\n");
		show_osd();
		settle();
		GtkWidget *first = osd_window;
		ASSERT_NE(first, nullptr);
		EXPECT_TRUE(gtk_widget_get_visible(osd_window)) << c.sides;
		EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(osd_label)), c.text);
		EXPECT_DOUBLE_EQ(
		    gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(osd_bar)),
		    c.fraction)
		    << c.sides;
		EXPECT_EQ(osd_window, first);
	}
	// It reads, and never writes.
	for (const auto &call : kernel.calls())
		EXPECT_EQ(call.find("WRITE"), std::string::npos) << call;
}

// The wheel turns with the pointer on the icon, whose tooltip would come up
// over the display: it is off while the display shows.
TEST_F(osd, IconTooltipOffWhileShown)
{
	kernel.set("node /dev/mixer\nchannel vol 45 45\n");
	tray_icon = gtk_status_icon_new();
	gtk_status_icon_set_tooltip_text(tray_icon, "Volume 45%, Master 0%");
	show_osd();
	EXPECT_FALSE(gtk_status_icon_get_has_tooltip(tray_icon));
	hide_osd();
	EXPECT_TRUE(gtk_status_icon_get_has_tooltip(tray_icon));
}

TEST_F(osd, InTheFontChosenInSettings)
{
	kernel.set("node /dev/mixer\nchannel vol 45 45\n");
	apply_font("Serif 20");
	show_osd();
	gchar *font = pango_font_description_to_string(
	    gtk_widget_get_style(osd_label)->font_desc);
	EXPECT_STREQ(font, "Serif 20");
	g_free(font);
	apply_font(settings.font);
}

// Each case leaves no window at all: nothing is built or read that is not
// shown.
struct absent_case {
	const char *name;
	int no_osd, popup_visible;
	const char *device;
	std::vector<std::string> calls;
};

const absent_case absent_cases[] = {
	{ "TurnedOff", 1, 0, "", {} },
	{ "WhileThePopupIsShown", 0, 1, "", {} },
	{ "WhenVolCannotBeRead", 0, 0, "fail READ vol EIO\n",
	    { "open /dev/mixer = N", "ioctl /dev/mixer DEVMASK = 0x00000001",
		"ioctl /dev/mixer RECMASK = 0x00000000",
		"ioctl /dev/mixer RECSRC = 0x00000000",
		"ioctl /dev/mixer READ(vol) = -1 EIO", "close /dev/mixer N" } },
};

void
PrintTo(const absent_case &c, std::ostream *out)
{
	*out << c.name;
}

class osd_absent : public testing::TestWithParam<absent_case> {
protected:
	void SetUp() override { reset_program_state(); }

	simulated_kernel kernel;
};

TEST_P(osd_absent, NothingShows)
{
	const absent_case &c = GetParam();

	kernel.set(
	    "node /dev/mixer\nchannel vol 45 45\n" + std::string(c.device));
	no_osd = c.no_osd;
	popup_visible = c.popup_visible;
	testing::internal::CaptureStderr();
	show_osd();
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(osd_window, nullptr);
	EXPECT_EQ(kernel.calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(, osd_absent, testing::ValuesIn(absent_cases),
    case_name());

struct osd_place_case {
	const char *name;
	GdkRectangle area;
	bool known, has_icon;
	GdkRectangle icon;
	GtkOrientation panel;
	GdkRectangle want;
};

// A 1024 by 768 screen with a tray 24 high, or wide, at one edge, and a
// display of 208 by 60, which keeps 4 pixels from the icon. With a window
// manager, the work area leaves the tray's space out; without one, the area is
// the whole monitor.
const osd_place_case osd_place_cases[] = {
	{ "TopPanelBelowTheIcon", { 0, 24, 1024, 744 }, true, true,
	    { 1001, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 816, 27, 208, 60 } },
	{ "BottomPanelAboveTheIcon", { 0, 0, 1024, 744 }, true, true,
	    { 1001, 745, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 816, 681, 208, 60 } },
	{ "RightPanelLeftOfTheIcon", { 0, 0, 1000, 768 }, true, true,
	    { 1001, 400, 22, 22 }, GTK_ORIENTATION_VERTICAL,
	    { 789, 381, 208, 60 } },
	{ "IconInTheMiddleOfAWideTopPanel", { 0, 0, 1024, 768 }, true, true,
	    { 500, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 407, 27, 208, 60 } },
	{ "NoWorkAreaTopPanelAboveTheBottomEdge", { 0, 0, 1024, 768 }, false,
	    true, { 1001, 1, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 408, 660, 208, 60 } },
	{ "NoWorkAreaBottomPanelAboveTheBottomEdge", { 0, 0, 1024, 768 }, false,
	    true, { 1001, 745, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 408, 660, 208, 60 } },
	// The display would reach into the panel's row: it goes above.
	{ "NoWorkAreaTallBottomPanelAboveItsRow", { 0, 0, 1024, 768 }, false,
	    true, { 976, 700, 48, 48 }, GTK_ORIENTATION_HORIZONTAL,
	    { 408, 636, 208, 60 } },
	{ "NoWorkAreaSecondMonitor", { 1024, 0, 800, 600 }, false, true,
	    { 1801, 577, 22, 22 }, GTK_ORIENTATION_HORIZONTAL,
	    { 1320, 492, 208, 60 } },
	{ "NoIconAboveTheBottomOfTheWorkArea", { 0, 24, 1024, 744 }, true,
	    false, {}, GTK_ORIENTATION_HORIZONTAL, { 408, 660, 208, 60 } },
};

void
PrintTo(const osd_place_case &c, std::ostream *out)
{
	*out << c.name;
}

class osd_place_test : public testing::TestWithParam<osd_place_case> {};

TEST_P(osd_place_test, Places)
{
	const osd_place_case &c = GetParam();
	GdkRectangle box = osd_place(c.area, c.known,
	    c.has_icon ? &c.icon : NULL, c.panel, 208, 60);

	EXPECT_EQ(std::vector<gint>({ box.x, box.y, box.width, box.height }),
	    std::vector<gint>(
		{ c.want.x, c.want.y, c.want.width, c.want.height }));
}

INSTANTIATE_TEST_SUITE_P(, osd_place_test, testing::ValuesIn(osd_place_cases),
    case_name());

} // namespace
