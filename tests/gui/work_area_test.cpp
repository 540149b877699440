// The work area as the window manager's root properties give it, and as
// any other client may have set them.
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

} // namespace
