// The work area as the window manager's root properties and the docks'
// struts give it, and as any other client may have set them.
#include <gtest/gtest.h>

#include <vector>

#include "gui.h"
#include "ui/work_area.h"

namespace {

struct work_area_case {
	const char *name;
	std::vector<long> current; // _NET_CURRENT_DESKTOP; none: unset
	std::vector<long> areas;   // _NET_WORKAREA
	GdkRectangle expected;	   // in the 1024 by 768 screen
};

const std::vector<long> two_desktops = { 0, 24, 1024, 744, 100, 0, 924, 500 };
const GdkRectangle screen = { 0, 0, 1024, 768 };

const work_area_case work_area_cases[] = {
	{ "FirstDesktop", { 0 }, two_desktops, { 0, 24, 1024, 744 } },
	{ "SecondDesktop", { 1 }, two_desktops, { 100, 0, 924, 500 } },
	{ "NoCurrentDesktopIsTheFirst", {}, two_desktops,
	    { 0, 24, 1024, 744 } },
	{ "NoWorkArea", { 0 }, {}, screen },
	{ "DesktopPastTheCount", { 2 }, two_desktops, screen },
	{ "DesktopAllOnes", { 0xFFFFFFFF }, two_desktops, screen },
	// Four times it overflows an int.
	{ "DesktopBeyondAQuarterOfTheRange", { 0x20000000 }, two_desktops,
	    screen },
	{ "AreaMissingItsHeight", { 0 }, { 0, 24, 1024 }, screen },
	{ "AreaPastTheLargestCoordinate", { 0 },
	    { 0x7FFFFFFF, 0, 0x7FFFFFFF, 768 }, screen },
	{ "AreaOfWidthAllOnes", { 0 }, { 0, 0, 0xFFFFFFFF, 768 }, screen },
	{ "AreaAtNegativeCoordinates", { 0 }, { -1, -1, 500, 500 }, screen },
	{ "AreaOutsideTheMonitor", { 0 }, { 2000, 0, 100, 100 }, screen },
	{ "AreaCutToTheMonitor", { 0 }, { 0, 24, 4000, 4000 },
	    { 0, 24, 1024, 744 } },
};

void
PrintTo(const work_area_case &c, std::ostream *out)
{
	*out << c.name;
}

class work_area : public testing::TestWithParam<work_area_case> {
protected:
	void TearDown() override
	{
		set_root_cardinals("_NET_WORKAREA", {});
		set_root_cardinals("_NET_CURRENT_DESKTOP", {});
	}
};

TEST_P(work_area, FromTheRootProperties)
{
	const work_area_case &c = GetParam();
	set_root_cardinals("_NET_CURRENT_DESKTOP", c.current);
	set_root_cardinals("_NET_WORKAREA", c.areas);
	GdkRectangle area = work_area_at(gdk_screen_get_default(), 10, 10);
	EXPECT_EQ(std::vector<int>({ area.x, area.y, area.width, area.height }),
	    std::vector<int>({ c.expected.x, c.expected.y, c.expected.width,
		c.expected.height }));
}

INSTANTIATE_TEST_SUITE_P(, work_area, testing::ValuesIn(work_area_cases),
    [](const testing::TestParamInfo<work_area_case> &info) {
	    return std::string(info.param.name);
    });

struct strut_case {
	const char *name;
	const char *property; // _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT
	std::vector<long> strut;
	GdkRectangle expected;
};

// Docks' struts, which count where no window manager sets a work area.
const strut_case strut_cases[] = {
	{ "TopCornerTray", "_NET_WM_STRUT_PARTIAL",
	    { 0, 0, 24, 0, 0, 0, 0, 0, 1000, 1023, 0, 0 },
	    { 0, 24, 1024, 744 } },
	{ "BottomPanel", "_NET_WM_STRUT_PARTIAL",
	    { 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1023 }, { 0, 0, 1024, 738 } },
	{ "LeftAndRightDocks", "_NET_WM_STRUT_PARTIAL",
	    { 50, 60, 0, 0, 0, 767, 100, 200, 0, 0, 0, 0 },
	    { 50, 0, 914, 768 } },
	{ "OlderStrutAlongTheWholeEdge", "_NET_WM_STRUT", { 0, 0, 20, 0 },
	    { 0, 20, 1024, 748 } },
	{ "RangeOffTheMonitor", "_NET_WM_STRUT_PARTIAL",
	    { 0, 0, 24, 0, 0, 0, 0, 0, 2000, 2100, 0, 0 }, screen },
	{ "RangeBackwards", "_NET_WM_STRUT_PARTIAL",
	    { 0, 0, 24, 0, 0, 0, 0, 0, 500, 100, 0, 0 }, screen },
	{ "WidthAllOnes", "_NET_WM_STRUT_PARTIAL",
	    { 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 1023, 0, 0 }, screen },
	{ "WidthPastTheScreen", "_NET_WM_STRUT", { 0, 0, 769, 0 }, screen },
	{ "NothingLeft", "_NET_WM_STRUT", { 0, 0, 500, 300 }, screen },
	{ "StrutCutShort", "_NET_WM_STRUT_PARTIAL", { 0, 0, 24, 0, 0, 0 },
	    screen },
};

void
PrintTo(const strut_case &c, std::ostream *out)
{
	*out << c.name;
}

class strut_area : public testing::TestWithParam<strut_case> {};

TEST_P(strut_area, WithoutAWorkArea)
{
	const strut_case &c = GetParam();
	GdkWindowAttr attributes = {};
	attributes.width = attributes.height = 10;
	attributes.wclass = GDK_INPUT_OUTPUT;
	attributes.window_type = GDK_WINDOW_TOPLEVEL;
	GdkWindow *dock = gdk_window_new(NULL, &attributes, 0);
	gdk_property_change(dock, gdk_atom_intern(c.property, FALSE),
	    gdk_atom_intern("CARDINAL", FALSE), 32, GDK_PROP_MODE_REPLACE,
	    (const guchar *)c.strut.data(), (gint)c.strut.size());
	GdkRectangle area = work_area_at(gdk_screen_get_default(), 10, 10);
	gdk_window_destroy(dock);
	EXPECT_EQ(std::vector<int>({ area.x, area.y, area.width, area.height }),
	    std::vector<int>({ c.expected.x, c.expected.y, c.expected.width,
		c.expected.height }));
}

INSTANTIATE_TEST_SUITE_P(, strut_area, testing::ValuesIn(strut_cases),
    [](const testing::TestParamInfo<strut_case> &info) {
	    return std::string(info.param.name);
    });

} // namespace
