// Text on the windows' background stays readable whatever the theme: the
// window tests run again under a dark theme (dark.gtkrc), whose own text
// colour is light.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "test_support.h"
#include "gui.h"
#include "ui/mixer_window.h"
#include "ui/osd.h"
#include "ui/popup.h"
#include "ui/settings_window.h"

namespace {

double
luminance(const GdkColor &c)
{
	auto linear = [](guint16 v) {
		double s = v / 65535.0;
		return s <= 0.04045 ? s / 12.92 : pow((s + 0.055) / 1.055, 2.4);
	};
	return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) +
	    0.0722 * linear(c.blue);
}

double
contrast(const GdkColor &a, const GdkColor &b)
{
	double la = luminance(a), lb = luminance(b);

	return (fmax(la, lb) + 0.05) / (fmin(la, lb) + 0.05);
}

// What draws text straight on a window's background, and how readable
// it is there: a label by its text, a slider by its value.
struct text_on_window {
	std::string what;
	double ratio;
};

std::ostream &
operator<<(std::ostream &out, const text_on_window &t)
{
	return out << t.what << " " << t.ratio << ":1";
}

bool
operator==(const text_on_window &a, const text_on_window &b)
{
	return a.what == b.what && a.ratio == b.ratio;
}

struct walk {
	GdkColor background;
	std::vector<text_on_window> found;
};

// Internal children too: a frame's label is one. A viewport paints the
// ground of what it holds in its own colour.
void
collect(GtkWidget *w, gpointer data)
{
	walk *seen = static_cast<walk *>(data);
	GtkStyle *style = gtk_widget_get_style(w);
	const GdkColor &fg = style->fg[GTK_STATE_NORMAL];

	if (GTK_IS_LABEL(w))
		seen->found.push_back({ gtk_label_get_text(GTK_LABEL(w)),
		    contrast(fg, seen->background) });
	else if (GTK_IS_SCALE(w))
		seen->found.push_back(
		    { "slider value", contrast(fg, seen->background) });
	if (!GTK_IS_CONTAINER(w))
		return;
	walk inner{ GTK_IS_VIEWPORT(w) ? style->bg[GTK_STATE_NORMAL] :
					 seen->background,
		{} };
	gtk_container_forall(GTK_CONTAINER(w), collect, &inner);
	seen->found.insert(seen->found.end(), inner.found.begin(),
	    inner.found.end());
}

// Every text of the window as shown, and how it stands out on the ground
// it is drawn on.
std::vector<text_on_window>
texts(GtkWidget *window)
{
	gtk_widget_show_all(window);
	settle();
	walk seen{ gtk_widget_get_style(window)->bg[GTK_STATE_NORMAL], {} };
	gtk_container_forall(GTK_CONTAINER(window), collect, &seen);
	return seen.found;
}

// The contrast that readable text needs at least.
const double readable = 4.5;

std::vector<text_on_window>
unreadable(const std::vector<text_on_window> &all)
{
	std::vector<text_on_window> bad;

	for (const auto &t : all)
		if (t.ratio < readable)
			bad.push_back(t);
	return bad;
}

struct color_case {
	const char *name;
	const char *color;
};

void
PrintTo(const color_case &c, std::ostream *out)
{
	*out << c.color;
}

const color_case color_cases[] = {
	{ "White", "#FFFFFF" },
	{ "Black", "#000000" },
	{ "LightGrey", "#ECECEC" },
	{ "MidGrey", "#777777" },
	{ "DarkSlate", "#2E3436" },
	{ "MidBlue", "#3465A4" },
	{ "Yellow", "#FCE94F" },
};

class colors : public testing::TestWithParam<color_case> {
protected:
	void SetUp() override
	{
		reset_program_state();
		ASSERT_TRUE(gdk_color_parse(GetParam().color, &settings.color));
		settings.phoneviasysctl = 1;
		kernel.set("unit 0\nnode /dev/mixer\nchannel vol 30 30\n"
			   "channel pcm 40 40\nchannel line 50 50\n");
	}

	simulated_kernel kernel;
};

TEST_P(colors, PopupTextStandsOut)
{
	build_popup();
	connect_popup();
	std::vector<text_on_window> all = texts(popup_window);
	EXPECT_EQ(all.size(), 5u) << testing::PrintToString(all);
	EXPECT_EQ(unreadable(all), std::vector<text_on_window>{});
}

TEST_P(colors, MixerTextStandsOut)
{
	build_popup();
	on_mixer(NULL, popup_window);
	std::vector<text_on_window> all = texts(mixer_window);
	EXPECT_EQ(all.size(), 6u) << testing::PrintToString(all);
	EXPECT_EQ(unreadable(all), std::vector<text_on_window>{});
}

TEST_P(colors, OsdTextStandsOut)
{
	show_osd();
	std::vector<text_on_window> all = texts(osd_window);
	EXPECT_EQ(all.size(), 1u) << testing::PrintToString(all);
	EXPECT_EQ(unreadable(all), std::vector<text_on_window>{});
}

INSTANTIATE_TEST_SUITE_P(stored, colors, testing::ValuesIn(color_cases),
    case_name());

// A colour saved in the Settings window reaches the popup's text at once:
// white text on black, then black again on white.
TEST(colors_saved, PopupTextFollows)
{
	scratch_dir home;
	simulated_kernel kernel;

	reset_program_state();
	kernel.set("unit 0\n");
	setenv("HOME", home.path().c_str(), 1);
	compose_rcfile();
	load_settings();
	build_popup();
	on_settings(NULL, popup_window);
	for (const char *color : { "#000000", "#FFFFFF" }) {
		GdkColor chosen;
		gdk_color_parse(color, &chosen);
		gtk_color_selection_set_current_color(
		    GTK_COLOR_SELECTION(color_sel), &chosen);
		save_settings(NULL, settings_window);
		EXPECT_EQ(unreadable(texts(popup_window)),
		    std::vector<text_on_window>{})
		    << color;
	}
}

// The second run of these tests must see a theme whose own text would
// vanish on the default white background; the first, a light one.
TEST(colors_theme, AsTheRunSays)
{
	GtkWidget *label = gtk_label_new("theme");
	GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
	const char *dark = getenv("TONVALE_DARK_THEME");

	gtk_container_add(GTK_CONTAINER(window), label);
	gtk_widget_realize(label);
	GdkColor white = { 0, 65535, 65535, 65535 };
	double ratio =
	    contrast(gtk_widget_get_style(label)->fg[GTK_STATE_NORMAL], white);
	if (dark != NULL && strcmp(dark, "1") == 0)
		EXPECT_LT(ratio, 2.0);
	else
		EXPECT_GT(ratio, readable);
	gtk_widget_destroy(window);
}

} // namespace
