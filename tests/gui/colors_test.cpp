// Text on the windows' background stays readable whatever the theme: the
// window tests run again under a dark theme (dark.gtkrc), whose own text
// colour is light.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "app/text.h"
#include "test_support.h"
#include "gui.h"
#include "ui/mixer_window.h"
#include "ui/osd.h"
#include "ui/popup.h"
#include "ui/settings_window.h"
#include "ui/widgets.h"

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

// What a slider's marks look like on the screen: where the red-ish and the
// blue-ish pixels lie across it, and the one of each that stands out most
// on the background, which is the colour the glyphs are drawn in.
struct mark_pixels {
	int left = G_MAXINT, right = -1; // across the slider, from its left
	GdkColor most{};
	double ratio = 0;

	void add(int x, const GdkColor &c, const GdkColor &background)
	{
		double r = contrast(c, background);

		left = MIN(left, x);
		right = MAX(right, x);
		if (r > ratio) {
			ratio = r;
			most = c;
		}
	}
	int centre() const { return (left + right) / 2; }
};

// A hue clearly more red, or blue, than anything else.
bool
leans(guint8 hue, guint8 other, guint8 third)
{
	return hue >= other + 48 && hue >= third + 48;
}

struct marks_seen {
	mark_pixels mute, full;
	int width;	     // the slider's
	int zero, full_tick; // where the slider stands at 0 and at 100
};

int
slider_centre_at(GtkWidget *slider, double level)
{
	gint start, end;

	gtk_range_set_value(GTK_RANGE(slider), level);
	settle();
	gtk_range_get_slider_range(GTK_RANGE(slider), &start, &end);
	return (start + end) / 2;
}

marks_seen
look_at_marks(GtkWidget *slider)
{
	marks_seen seen;
	GtkAllocation box;

	seen.zero = slider_centre_at(slider, 0);
	seen.full_tick = slider_centre_at(slider, 100);
	slider_centre_at(slider, 50);
	gdk_window_process_all_updates();
	gdk_display_sync(gdk_display_get_default());
	gtk_widget_get_allocation(slider, &box);
	seen.width = box.width;
	GdkPixbuf *shot = gdk_pixbuf_get_from_drawable(NULL,
	    gtk_widget_get_window(slider), NULL, box.x, box.y, 0, 0, box.width,
	    box.height);
	const guint8 *pixels = gdk_pixbuf_get_pixels(shot);
	int stride = gdk_pixbuf_get_rowstride(shot);
	int step = gdk_pixbuf_get_n_channels(shot);
	for (int y = 0; y < box.height; y++)
		for (int x = 0; x < box.width; x++) {
			const guint8 *p = pixels + y * stride + x * step;
			GdkColor c = { 0, (guint16)(p[0] * 257),
				(guint16)(p[1] * 257), (guint16)(p[2] * 257) };
			if (leans(p[0], p[1], p[2]))
				seen.mute.add(x, c, settings.color);
			else if (leans(p[2], p[0], p[1]))
				seen.full.add(x, c, settings.color);
		}
	g_object_unref(shot);
	return seen;
}

struct marks_case {
	const char *name;
	const char *color;
	const char *font;
	GtkTextDirection direction; // the locale's
	bool short_slider;	    // as some themes draw it
};

void
PrintTo(const marks_case &c, std::ostream *out)
{
	*out << c.name;
}

const marks_case marks_cases[] = {
	{ "White", "#FFFFFF", "Sans 8", GTK_TEXT_DIR_LTR, false },
	{ "WhiteLargeFont", "#FFFFFF", "Sans 20", GTK_TEXT_DIR_LTR, false },
	{ "ShortSliderTheme", "#FFFFFF", "Sans 8", GTK_TEXT_DIR_LTR, true },
	{ "WhiteRightToLeft", "#FFFFFF", "Sans 8", GTK_TEXT_DIR_RTL, false },
	{ "Black", "#000000", "Sans 20", GTK_TEXT_DIR_LTR, false },
	{ "DarkSlate", "#2E3436", "Sans 20", GTK_TEXT_DIR_LTR, false },
	{ "DarkSlateRightToLeft", "#2E3436", "Sans 20", GTK_TEXT_DIR_RTL,
	    false },
	{ "MidGrey", "#777777", "Sans 20", GTK_TEXT_DIR_LTR, false },
	{ "Yellow", "#FCE94F", "Sans 20", GTK_TEXT_DIR_LTR, false },
};

class colors_marks : public testing::TestWithParam<marks_case> {
protected:
	void SetUp() override
	{
		reset_program_state();
		ASSERT_TRUE(gdk_color_parse(GetParam().color, &settings.color));
		copy_text(settings.font, sizeof settings.font, GetParam().font);
		gtk_widget_set_default_direction(GetParam().direction);
	}
	void TearDown() override
	{
		gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
		apply_font("Sans 8");
	}
};

// A theme's slider that leaves little room beyond its place at 100; only
// the slider named so takes it.
const char short_slider[] = "tonvale-short-slider";

void
define_short_slider()
{
	static bool defined;

	if (!defined)
		gtk_rc_parse_string("style \"short\" { GtkScale::slider-length "
				    "= 10 }\nwidget \"*tonvale-short-slider\" "
				    "style \"short\"\n");
	defined = true;
}

// "Mute" stands centred under the slider's place at 0, at the left, and
// "Hight" under its place at 100, whole, at the right, in every direction,
// at any font and theme; each keeps its hue and stands out on the ground.
TEST_P(colors_marks, ReadableAtTheirEnds)
{
	build_popup();
	if (GetParam().short_slider) {
		define_short_slider();
		gtk_widget_set_name(vol_slider, short_slider);
	}
	show_popup(popup_window);
	gtk_window_move(GTK_WINDOW(popup_window), 0, 0);
	gdk_display_sync(gdk_display_get_default());
	settle();
	ASSERT_TRUE(gdk_window_is_viewable(gtk_widget_get_window(vol_slider)));
	marks_seen seen = look_at_marks(vol_slider);
	EXPECT_LT(seen.zero, seen.full_tick);
	EXPECT_NEAR(seen.mute.centre(), seen.zero, 2);
	EXPECT_NEAR(seen.full.centre(), seen.full_tick, 2);
	EXPECT_LT(seen.mute.right, seen.full.left);
	EXPECT_LT(seen.full.right, seen.width - 1);
	EXPECT_GE(seen.mute.ratio, 3.0);
	EXPECT_GE(seen.full.ratio, 3.0);
}

INSTANTIATE_TEST_SUITE_P(, colors_marks, testing::ValuesIn(marks_cases),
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
