// The tray icon, its menu and the poll.
#include <gtest/gtest.h>

#include <sstream>

#include "app/state.h"
#include "sndstat_cases.h"
#include "test_support.h"
#include "gui.h"
#include "mixer/channels.h"
#include "mixer/levels.h"
#include "ui/osd.h"
#include "ui/popup.h"
#include "ui/tray.h"
#include "ui/volume.h"
#include "ui/volume_keys.h"
#include "ui/widgets.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

namespace {

struct picture_case {
	int vol, pcm;
	const char *picture;
};

const picture_case picture_cases[] = {
	{ 0, 80, "1.png" },
	{ 80, 0, "1.png" },
	{ 0, 0, "1.png" },
	{ 51, 51, "3.png" },
	{ 50, 100, "2.png" },
	{ 100, 50, "2.png" },
	{ 1, 1, "2.png" },
};

TEST(tray_picture, FollowsBothLevels)
{
	for (const auto &c : picture_cases)
		EXPECT_EQ(std::string(tray_picture(c.vol, c.pcm).file),
		    std::string(TONVALE_ICON_DIR) + c.picture)
		    << c.vol << "/" << c.pcm;
}

class tray : public testing::Test {
protected:
	void SetUp() override
	{
		reset_program_state();
		build_popup();
		connect_popup();
		icon = gtk_status_icon_new();
	}

	void TearDown() override { g_object_unref(icon); }

	// The device's levels, and the pictures opened are logged too.
	void device(const std::string &channels)
	{
		kernel.set(
		    "watch " TONVALE_ICON_DIR "\nnode /dev/mixer\n" + channels);
	}

	void device(int vol, int pcm, const std::string &extra = "")
	{
		device("channel vol " + std::to_string(vol) + " " +
		    std::to_string(vol) + "\nchannel pcm " +
		    std::to_string(pcm) + " " + std::to_string(pcm) + "\n" +
		    extra);
	}

	// Only the writes and the pictures: the reads of every tick are
	// the same.
	std::vector<std::string> effects() const
	{
		std::vector<std::string> seen;
		for (const auto &call : kernel.calls())
			if (call.find("WRITE") != std::string::npos ||
			    call.rfind("watch ", 0) == 0)
				seen.push_back(call);
		return seen;
	}

	void sliders_at(int vol, int pcm)
	{
		gtk_range_set_value(GTK_RANGE(vol_slider), vol);
		gtk_range_set_value(GTK_RANGE(pcm_slider), pcm);
	}

	int value(GtkWidget *slider)
	{
		return (int)gtk_range_get_value(GTK_RANGE(slider));
	}

	GtkStatusIcon *icon;
	simulated_kernel kernel;
};

const std::string picture = "watch " TONVALE_ICON_DIR;

// One tick of the poll: the device as an earlier tick left it, if there
// was one, then the device the tick reads, with requests that fail. A
// failed read keeps the level the poll knew; a level of 0 that is read
// moves its slider as any other.
struct poll_case {
	const char *name;
	std::string before, now, fails;
	int vol_slider, pcm_slider;
	std::vector<std::string> effects;
	int warnings; // "MIXER_READ", once for each failed read
};

const std::string vol40pcm60 = "channel vol 40 40\nchannel pcm 60 60\n";

const poll_case poll_cases[] = {
	{ "NothingChangedDrawsNothing", "",
	    "channel vol 0 0\nchannel pcm 0 0\n", "", 0, 0, {}, 0 },
	{ "OutsideChangeMovesSlidersAndDraws", "", vol40pcm60, "", 40, 60,
	    { picture + "2.png" }, 0 },
	{ "UnequalSidesShownNeverWritten", "",
	    "channel vol 30 70\nchannel pcm 60 60\n", "", 30, 60,
	    { picture + "2.png" }, 0 },
	{ "LevelAbove100ShownAt100NeverWritten", "",
	    "channel vol 120 120\nchannel pcm 60 60\n", "", 100, 60,
	    { picture + "3.png" }, 0 },
	{ "LevelAbove100WithSliderAt100",
	    "channel vol 100 100\nchannel pcm 60 60\n",
	    "channel vol 120 120\nchannel pcm 60 60\n", "", 100, 60,
	    { picture + "3.png" }, 0 },
	{ "VolFailsPcmMoves", vol40pcm60,
	    "channel vol 10 10\nchannel pcm 70 70\n", "fail READ vol EIO\n", 40,
	    70, { picture + "2.png" }, 2 },
	{ "PcmFailsVolMovesToZero", vol40pcm60,
	    "channel vol 0 0\nchannel pcm 10 10\n", "fail READ pcm EIO\n", 0,
	    60, { picture + "1.png" }, 1 },
	{ "BothFailNothingMoves", vol40pcm60,
	    "channel vol 0 0\nchannel pcm 0 0\n",
	    "fail READ vol EIO\nfail READ pcm EIO\n", 40, 60, {}, 4 },
};

class tray_poll : public tray, public testing::WithParamInterface<poll_case> {};

TEST_P(tray_poll, Tick)
{
	const poll_case &c = GetParam();

	if (!c.before.empty()) {
		device(c.before);
		on_poll(icon);
	}
	device(c.now + c.fails);
	testing::internal::CaptureStderr();
	EXPECT_TRUE(on_poll(icon));
	std::string err = testing::internal::GetCapturedStderr();
	std::string warnings;
	for (int i = 0; i < c.warnings; i++)
		warnings += std::string(progname()) +
		    ": MIXER_READ: Input/output error\n";
	EXPECT_EQ(value(vol_slider), c.vol_slider);
	EXPECT_EQ(value(pcm_slider), c.pcm_slider);
	EXPECT_EQ(effects(), c.effects);
	EXPECT_EQ(err, warnings);
	EXPECT_EQ(vol_changed, 0);
	EXPECT_EQ(pcm_changed, 0);
	// A tick that finds the device as it stands changes nothing.
	if (c.fails.empty()) {
		on_poll(icon);
		EXPECT_EQ(effects(), c.effects);
	}
}

// A failing case is named by its name, not by its bytes, some of which
// are the unused ends of its strings.
void
PrintTo(const poll_case &c, std::ostream *out)
{
	*out << c.name;
}

INSTANTIATE_TEST_SUITE_P(, tray_poll, testing::ValuesIn(poll_cases),
    case_name());

TEST_F(tray, RaisedFlagRedrawsWithoutChange)
{
	device(0, 0);
	sliders_at(70, 80);
	device(70, 80);
	ASSERT_EQ(vol_changed, 1);
	on_poll(icon);
	EXPECT_EQ(effects(), std::vector<std::string>{ picture + "3.png" });
	EXPECT_EQ(vol_changed, 0);
	EXPECT_EQ(pcm_changed, 0);
	on_poll(icon);
	EXPECT_EQ(effects(), std::vector<std::string>{ picture + "3.png" });
}

TEST_F(tray, TooltipFollowsTheRedraw)
{
	device(40, 65);
	on_poll(icon);
	gchar *tip = gtk_status_icon_get_tooltip_text(icon);
	EXPECT_STREQ(tip, "Volume 40%, Master 65%");
	g_free(tip);
	device(0, 65);
	on_poll(icon);
	tip = gtk_status_icon_get_tooltip_text(icon);
	EXPECT_STREQ(tip, "Volume muted, Master 65%");
	g_free(tip);
}

// A tick that redraws while the popup shows, after a level changed
// elsewhere, gives the tooltip its new text and leaves it off until the
// popup goes: the pointer is still on the icon the popup was clicked from.
TEST_F(tray, TooltipStaysOffWhileThePopupShows)
{
	tray_icon = icon;
	show_popup(popup_window);
	device(40, 65);
	on_poll(icon);
	EXPECT_FALSE(gtk_status_icon_get_has_tooltip(icon));
	gchar *tip = gtk_status_icon_get_tooltip_text(icon);
	EXPECT_STREQ(tip, "Volume 40%, Master 65%");
	g_free(tip);
	hide_popup(popup_window);
	EXPECT_TRUE(gtk_status_icon_get_has_tooltip(icon));
	tray_icon = NULL;
}

TEST_F(tray, PictureFromLevelsAfterTheSliders)
{
	for (const auto &c : picture_cases) {
		device(c.vol == 0 ? 1 : 0, 1);
		on_poll(icon);
		device(c.vol, c.pcm);
		on_poll(icon);
		EXPECT_EQ(effects().back(), picture + c.picture)
		    << c.vol << "/" << c.pcm;
	}
}

// The wheel, the middle click and the volume keys step from the level on
// the device: when that read fails, they move and write nothing.
TEST_F(tray, FailedReadStepsAndMutesNothing)
{
	device(40, 60);
	on_poll(icon);
	device(40, 60, "fail READ vol EIO\n");
	testing::internal::CaptureStderr();
	step_volume(1);
	step_volume(-1);
	toggle_mute();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(value(vol_slider), 40);
	EXPECT_EQ(effects(), std::vector<std::string>{});
	std::string warning = std::string(progname()) +
	    ": MIXER_READ: Input/output error\n";
	EXPECT_EQ(err, warning + warning + warning);
}

// The whole tray as start-up builds it: a script runs inside the main loop
// and ends it through "Exit".
class running_tray : public testing::Test {
protected:
	void SetUp() override { reset_program_state(); }

	void run(void (*script)())
	{
		build_popup();
		g_idle_add(
		    [](gpointer data) -> gboolean {
			    ((void (*)())data)();
			    gtk_menu_item_activate(GTK_MENU_ITEM(exit_item));
			    return FALSE;
		    },
		    (gpointer)script);
		build_tray();
	}

	simulated_kernel kernel;
};

std::vector<std::string>
menu_labels()
{
	GList *items = gtk_container_get_children(GTK_CONTAINER(tray_menu));
	std::vector<std::string> labels;

	for (GList *l = items; l != NULL; l = l->next) {
		GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
		labels.push_back(child != NULL && GTK_IS_LABEL(child) ?
			gtk_label_get_text(GTK_LABEL(child)) :
			"--");
	}
	g_list_free(items);
	return labels;
}

TEST_F(running_tray, MenuAndClicks)
{
	kernel.set("node /dev/mixer\n");
	run([] {
		EXPECT_EQ(menu_labels(),
		    (std::vector<std::string>{ "View", "Mixer", "Settings",
			"--", "Exit" }));
		EXPECT_FALSE(gtk_widget_get_visible(popup_window));
		g_signal_emit_by_name(tray_icon, "activate");
		EXPECT_TRUE(gtk_widget_get_visible(popup_window));
		EXPECT_EQ(popup_visible, 1);
		g_signal_emit_by_name(tray_icon, "activate");
		EXPECT_FALSE(gtk_widget_get_visible(popup_window));
		EXPECT_EQ(popup_visible, 0);
		gtk_menu_item_activate(GTK_MENU_ITEM(view_item));
		gtk_menu_item_activate(GTK_MENU_ITEM(view_item));
		EXPECT_TRUE(gtk_widget_get_visible(popup_window));
		EXPECT_EQ(popup_visible, 1);
	});
	// The popup and the tray were built without a device write.
	for (const auto &call : kernel.calls())
		EXPECT_EQ(call.find("WRITE"), std::string::npos) << call;
}

TEST_F(running_tray, ClickFollowsTheDefaultUnit)
{
	kernel.set("unit 0\n");
	settings.phoneviasysctl = 1;
	settings.phonehead = 4;
	settings.out = 5;
	run([] {
		simulated_kernel kernel;
		kernel.set("unit 1\n");
		g_signal_emit_by_name(tray_icon, "activate");
		EXPECT_TRUE(gtk_toggle_button_get_active(
		    GTK_TOGGLE_BUTTON(headphones_check)));
		kernel.set("unit 7\n");
		g_signal_emit_by_name(tray_icon, "activate");
		EXPECT_FALSE(gtk_toggle_button_get_active(
		    GTK_TOGGLE_BUTTON(headphones_check)));
		EXPECT_EQ(kernel.calls(),
		    (std::vector<std::string>{ "sysctl hw.snd.default_unit = 7",
			"sysctl hw.snd.default_unit 5 = 7" }));
	});
}

TEST_F(running_tray, FailedReadOnClickShowsOnlyTheDialog)
{
	kernel.set("unit 0\n");
	settings.phoneviasysctl = 1;
	run([] {
		simulated_kernel kernel;
		kernel.set("unit 0\nunit-fail read EIO\n");
		std::string text;
		answer_error_dialog(&text);
		testing::internal::CaptureStderr();
		g_signal_emit_by_name(tray_icon, "activate");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_EQ(text,
		    "Sysctl hw.snd.default_unit: Input/output error");
	});
}

TEST_F(running_tray, TooltipAtStartUp)
{
	kernel.set("node /dev/mixer\n");
	run([] {
		gchar *tip = gtk_status_icon_get_tooltip_text(tray_icon);
		EXPECT_STREQ(tip, "Volume muted, Master muted");
		g_free(tip);
	});
}

// The menu as a right click on the icon opens it.
void
open_menu()
{
	g_signal_emit_by_name(tray_icon, "popup-menu", 3, GDK_CURRENT_TIME);
	settle();
}

void
close_menu()
{
	gtk_menu_popdown(GTK_MENU(tray_menu));
	settle();
}

const std::vector<std::string> plain_menu = { "View", "Mixer", "Settings", "--",
	"Exit" };
const std::vector<std::string> output_menu = { "View", "Mixer", "Output",
	"Settings", "--", "Exit" };

// The items of the Output submenu that are shown, the checked one marked
// with a "*".
std::vector<std::string>
output_items()
{
	GtkWidget *submenu = gtk_menu_item_get_submenu(
	    GTK_MENU_ITEM(output_item));
	GList *items = gtk_container_get_children(GTK_CONTAINER(submenu));
	std::vector<std::string> labels;

	for (GList *l = items; l != NULL; l = l->next) {
		GtkWidget *item = GTK_WIDGET(l->data);
		if (!gtk_widget_get_visible(item))
			continue;
		labels.push_back(std::string(gtk_check_menu_item_get_active(
						 GTK_CHECK_MENU_ITEM(item)) ?
					 "* " :
					 "") +
		    gtk_label_get_text(
			GTK_LABEL(gtk_bin_get_child(GTK_BIN(item)))));
	}
	g_list_free(items);
	return labels;
}

// Chooses the shown item of that label, as a click on it does.
void
choose_output(const std::string &label)
{
	GtkWidget *submenu = gtk_menu_item_get_submenu(
	    GTK_MENU_ITEM(output_item));
	GList *items = gtk_container_get_children(GTK_CONTAINER(submenu));

	for (GList *l = items; l != NULL; l = l->next) {
		GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
		if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
		    label == gtk_label_get_text(GTK_LABEL(child)))
			gtk_menu_item_activate(GTK_MENU_ITEM(l->data));
	}
	g_list_free(items);
	settle();
}

// Each text of /dev/sndstat, with unit 0 the default: the Output item
// only for two units or more, those that can play, unit 0 checked.
const sndstat_case *shown_case;

class running_tray_sndstat : public running_tray,
			     public testing::WithParamInterface<sndstat_case> {
};

TEST_P(running_tray_sndstat, OutputItemShowsTheUnitsThatCanPlay)
{
	scratch_dir dir;

	shown_case = &GetParam();
	write_file(dir / "sndstat", GetParam().text);
	kernel.set("unit 0\nsndstat-file " + dir / "sndstat" + "\n");
	run([] {
		std::vector<std::string> want = shown_case->labels;

		open_menu();
		if (want.size() < 2) {
			EXPECT_EQ(menu_labels(), plain_menu);
			return;
		}
		EXPECT_EQ(menu_labels(), output_menu);
		want[0] = "* " + want[0];
		EXPECT_EQ(output_items(), want);
		close_menu();
	});
	// Building the menu only read the default unit.
	for (const auto &call : kernel.calls()) {
		if (call.rfind("sysctl", 0) == 0) {
			EXPECT_EQ(call, "sysctl hw.snd.default_unit = 0");
		}
	}
}

INSTANTIATE_TEST_SUITE_P(, running_tray_sndstat,
    testing::ValuesIn(sndstat_cases), case_name());

// Units 0 and 1 can play, unit 2 only records; 1 is the headphone unit and
// 0 the output unit.
const std::string three_units = "node /dev/mixer0\npcm play/rec Speakers\n"
				"node /dev/mixer1\npcm play Headphones\n"
				"node /dev/mixer2\npcm rec Microphone\n";

void
switch_headphones(int phonehead, int out)
{
	settings.phoneviasysctl = 1;
	settings.phonehead = phonehead;
	settings.out = out;
}

bool
headphones_on()
{
	return gtk_toggle_button_get_active(
	    GTK_TOGGLE_BUTTON(headphones_check));
}

std::vector<std::string>
sysctl_calls(const simulated_kernel &kernel)
{
	std::vector<std::string> calls;

	for (const auto &call : kernel.calls()) {
		if (call.rfind("sysctl", 0) == 0)
			calls.push_back(call);
	}
	return calls;
}

// The unit is read when the menu opens and written once when chosen; the
// check button follows without writing again.
TEST_F(running_tray, ChosenOutputBecomesTheDefaultUnit)
{
	kernel.set("unit 0\n" + three_units);
	switch_headphones(1, 0);
	run([] {
		simulated_kernel kernel;
		kernel.set("unit 0\n" + three_units);
		open_menu();
		EXPECT_EQ(output_items(),
		    (std::vector<std::string>{ "* pcm0: Speakers",
			"pcm1: Headphones" }));
		choose_output("pcm1: Headphones");
		EXPECT_TRUE(headphones_on());
		open_menu();
		EXPECT_EQ(output_items(),
		    (std::vector<std::string>{ "pcm0: Speakers",
			"* pcm1: Headphones" }));
		choose_output("pcm0: Speakers");
		EXPECT_FALSE(headphones_on());
		EXPECT_EQ(sysctl_calls(kernel),
		    (std::vector<std::string>{ "sysctl hw.snd.default_unit = 0",
			"sysctl hw.snd.default_unit 1 = 0",
			"sysctl hw.snd.default_unit = 1",
			"sysctl hw.snd.default_unit 0 = 1" }));
	});
}

// A unit that is neither the headphone nor the output unit leaves the
// check button as it was; choosing the checked item writes nothing.
TEST_F(running_tray, OtherOutputLeavesTheCheckButton)
{
	kernel.set("unit 1\n" + three_units);
	switch_headphones(1, 5);
	run([] {
		simulated_kernel kernel;
		kernel.set("unit 1\n" + three_units);
		ASSERT_TRUE(headphones_on());
		open_menu();
		choose_output("pcm1: Headphones");
		open_menu();
		choose_output("pcm0: Speakers");
		EXPECT_TRUE(headphones_on());
		EXPECT_EQ(sysctl_calls(kernel),
		    (std::vector<std::string>{ "sysctl hw.snd.default_unit = 1",
			"sysctl hw.snd.default_unit = 1",
			"sysctl hw.snd.default_unit 0 = 1" }));
	});
}

TEST_F(running_tray, RefusedOutputShowsTheDialog)
{
	kernel.set("unit 0\nunit-refuse 1 EINVAL\n" + three_units);
	switch_headphones(1, 0);
	run([] {
		std::string text;
		open_menu();
		answer_error_dialog(&text);
		testing::internal::CaptureStderr();
		choose_output("pcm1: Headphones");
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
		    "Sysctl hw.snd.default_unit: Invalid argument\n");
		EXPECT_EQ(text, "Sysctl hw.snd.default_unit: Invalid argument");
		EXPECT_FALSE(headphones_on());
	});
}

// The kernel's unit can only record: no item is checked.
TEST_F(running_tray, DefaultUnitNotListedChecksNoItem)
{
	kernel.set("unit 2\n" + three_units);
	run([] {
		open_menu();
		EXPECT_EQ(output_items(),
		    (std::vector<std::string>{ "pcm0: Speakers",
			"pcm1: Headphones" }));
		close_menu();
	});
}

// Without the default unit there is nothing to choose, and no dialog for
// a menu the user only opened.
TEST_F(running_tray, UnreadableDefaultUnitLeavesTheOutputItemOut)
{
	kernel.set("unit 0\nunit-fail read EIO\n" + three_units);
	run([] {
		open_menu();
		EXPECT_EQ(menu_labels(), plain_menu);
		EXPECT_EQ(error_dialog, nullptr);
		close_menu();
	});
}

void
scroll(GdkScrollDirection direction)
{
	GdkEvent *event = gdk_event_new(GDK_SCROLL);
	gboolean handled;

	event->scroll.direction = direction;
	g_signal_emit_by_name(tray_icon, "scroll-event", event, &handled);
	gdk_event_free(event);
}

void
middle_click()
{
	GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
	gboolean handled;

	event->button.button = 2;
	g_signal_emit_by_name(tray_icon, "button-press-event", event, &handled);
	gdk_event_free(event);
}

std::vector<std::string>
vol_writes(const simulated_kernel &kernel)
{
	std::vector<std::string> seen;

	for (const auto &call : kernel.calls())
		if (call.find("WRITE(vol)") != std::string::npos)
			seen.push_back(call.substr(call.find("0x")));
	return seen;
}

// Each case leaves the slider at one value and the device at a level, as
// before a tick, and turns the wheel once.
struct scroll_case {
	int slider, device;
	GdkScrollDirection direction;
	std::vector<std::string> writes;
};

TEST_F(running_tray, ScrollStepsVolumeByFiveFromTheDevice)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	run([] {
		const scroll_case cases[] = {
			{ 0, 0, GDK_SCROLL_UP, { "0x00000505 = 0" } },
			{ 0, 0, GDK_SCROLL_DOWN, {} },
			{ 50, 50, GDK_SCROLL_UP, { "0x00003737 = 0" } },
			{ 50, 50, GDK_SCROLL_DOWN, { "0x00002d2d = 0" } },
			{ 98, 98, GDK_SCROLL_UP, { "0x00006464 = 0" } },
			{ 98, 98, GDK_SCROLL_DOWN, { "0x00005d5d = 0" } },
			{ 100, 100, GDK_SCROLL_UP, {} },
			{ 100, 100, GDK_SCROLL_DOWN, { "0x00005f5f = 0" } },
			// Another program set the level after the last tick:
			// one write, from the level on the device.
			{ 30, 80, GDK_SCROLL_UP, { "0x00005555 = 0" } },
			{ 30, 80, GDK_SCROLL_DOWN, { "0x00004b4b = 0" } },
			// The slider already shows the level the step leads to.
			{ 85, 80, GDK_SCROLL_UP, { "0x00005555 = 0" } },
			// Above 100 the step starts from the slider's end.
			{ 100, 127, GDK_SCROLL_DOWN, { "0x00005f5f = 0" } },
			{ 100, 127, GDK_SCROLL_UP, {} },
		};
		simulated_kernel kernel;
		for (const auto &c : cases) {
			gtk_range_set_value(GTK_RANGE(vol_slider), c.slider);
			kernel.set("node /dev/mixer\nchannel vol " +
			    std::to_string(c.device) + " " +
			    std::to_string(c.device) + "\n");
			scroll(c.direction);
			EXPECT_EQ(vol_writes(kernel), c.writes)
			    << c.slider << " " << c.device << " "
			    << c.direction;
		}
		EXPECT_EQ(vol_changed, 1);
	});
}

// vol at 60 on the device and the slider, then muted by a middle click.
void
mute_from_60(const simulated_kernel &kernel)
{
	kernel.set("node /dev/mixer\nchannel vol 60 60\n");
	gtk_range_set_value(GTK_RANGE(vol_slider), 60);
	middle_click();
	EXPECT_EQ(gtk_range_get_value(GTK_RANGE(vol_slider)), 0);
}

TEST_F(running_tray, MiddleClickMutesAndRestores)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	run([] {
		simulated_kernel kernel;
		mute_from_60(kernel);
		middle_click();
		EXPECT_EQ(gtk_range_get_value(GTK_RANGE(vol_slider)), 60);
		EXPECT_EQ(vol_writes(kernel),
		    (std::vector<std::string>{ "0x00003c3c = 0",
			"0x00000000 = 0", "0x00003c3c = 0" }));
	});
}

TEST_F(running_tray, MiddleClickAfterOutsideChangeMutesAgain)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	run([] {
		simulated_kernel kernel;
		mute_from_60(kernel);
		// Another program sets 25 while muted, and the click comes
		// before the next tick.
		kernel.set("node /dev/mixer\nchannel vol 25 25\n");
		middle_click();
		EXPECT_EQ(gtk_range_get_value(GTK_RANGE(vol_slider)), 0);
		EXPECT_EQ(read_level("vol"), 0);
		kernel.set("node /dev/mixer\nchannel vol 0 0\n");
		middle_click();
		EXPECT_EQ(gtk_range_get_value(GTK_RANGE(vol_slider)), 25);
	});
}

// Every way the user moves vol, from sides another program set: the left
// side takes the new level, the right keeps its ratio, and a mute comes back
// with both sides as they were.
enum user_action {
	popup_slider_to,
	mixer_slider_to,
	wheel_up,
	wheel_down,
	raise_key,
	lower_key,
	mute_key_twice,
	middle_click_twice,
};

struct move_case {
	const char *sides;
	user_action action;
	int level; // where a slider goes
	std::vector<std::string> words;
};

const move_case move_cases[] = {
	{ "50 50", popup_slider_to, 40, { "0x00002828 = 0" } },
	{ "80 60", popup_slider_to, 40, { "0x00001e28 = 0" } },
	{ "80 60", popup_slider_to, 0, { "0x00000000 = 0" } },
	{ "40 60", popup_slider_to, 80, { "0x00006450 = 0" } },
	{ "80 60", mixer_slider_to, 40, { "0x00001e28 = 0" } },
	{ "80 60", wheel_up, 0, { "0x00004055 = 0" } },
	{ "80 60", wheel_down, 0, { "0x0000384b = 0" } },
	{ "40 60", raise_key, 0, { "0x0000442d = 0" } },
	{ "40 60", lower_key, 0, { "0x00003523 = 0" } },
	{ "90 100", raise_key, 0, { "0x0000645f = 0" } },
	{ "100 80", raise_key, 0, {} },
	{ "80 60", mute_key_twice, 0, { "0x00000000 = 0", "0x00003c50 = 0" } },
	{ "30 70", middle_click_twice, 0,
	    { "0x00000000 = 0", "0x0000461e = 0" } },
	{ "120 90", middle_click_twice, 0,
	    { "0x00000000 = 0", "0x00005a78 = 0" } },
};

void
press_key(const char *name)
{
	pass_volume_key(gdk_keyval_from_name(name), GDK_CURRENT_TIME);
}

void
act(const move_case &c)
{
	switch (c.action) {
	case popup_slider_to:
		gtk_range_set_value(GTK_RANGE(vol_slider), c.level);
		break;
	case mixer_slider_to:
		gtk_menu_item_activate(GTK_MENU_ITEM(mixer_item));
		gtk_range_set_value(
		    GTK_RANGE(channel_sliders[find_channel("vol")]), c.level);
		gtk_widget_destroy(mixer_window);
		mixer_window = NULL;
		break;
	case wheel_up:
		scroll(GDK_SCROLL_UP);
		break;
	case wheel_down:
		scroll(GDK_SCROLL_DOWN);
		break;
	case raise_key:
		press_key("XF86AudioRaiseVolume");
		break;
	case lower_key:
		press_key("XF86AudioLowerVolume");
		break;
	case mute_key_twice:
		press_key("XF86AudioMute");
		press_key("XF86AudioMute");
		break;
	case middle_click_twice:
		middle_click();
		middle_click();
		break;
	}
}

// A volume key pressed as the popup comes up reaches the root window, where
// keybinder holds it, and GDK, the popup holding the keyboard by the time
// the event is read, also hands it on to the popup: one step all the same.
TEST_F(running_tray, AKeyBothHoldersSeeStepsOnce)
{
	kernel.set("node /dev/mixer\nchannel vol 40 40\n");
	// Each earlier run in this process bound the key once more.
	keybinder_unbind_all("XF86AudioRaiseVolume");
	run([] {
		simulated_kernel kernel;
		Display *display = gdk_x11_get_default_xdisplay();
		Window root = gdk_x11_get_default_root_xwindow();
		XEvent press = {};

		show_popup(popup_window);
		gdk_display_sync(gdk_display_get_default());
		settle();
		press.xkey.type = KeyPress;
		press.xkey.display = display;
		press.xkey.window = root;
		press.xkey.root = root;
		press.xkey.time = 4242;
		press.xkey.same_screen = True;
		press.xkey.keycode = XKeysymToKeycode(display,
		    XStringToKeysym("XF86AudioRaiseVolume"));
		// The server hands a sent event to those who ask for its
		// kind on the window; a passive grab's press needs no asking.
		GdkWindow *gdk_root = gdk_get_default_root_window();
		GdkEventMask mask = gdk_window_get_events(gdk_root);
		gdk_window_set_events(gdk_root,
		    (GdkEventMask)(mask | GDK_KEY_PRESS_MASK));
		XSendEvent(display, root, False, KeyPressMask, &press);
		gdk_display_sync(gdk_display_get_default());
		settle();
		gdk_window_set_events(gdk_root, mask);
		EXPECT_EQ(vol_writes(kernel),
		    std::vector<std::string>{ "0x00002d2d = 0" });
		hide_popup(popup_window);
	});
}

TEST_F(running_tray, UserMovesKeepTheBalance)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	run([] {
		simulated_kernel kernel;
		for (const auto &c : move_cases) {
			SCOPED_TRACE(testing::Message()
			    << c.sides << " action " << c.action);
			forget_sides();
			kernel.set("node /dev/mixer\nchannel vol " +
			    std::string(c.sides) + "\n");
			on_poll(tray_icon);
			act(c);
			EXPECT_EQ(vol_writes(kernel), c.words);
		}
	});
}

// What the level display tells after each way the user moves vol from 40;
// NULL where it stays away, as the level is in view already.
struct osd_case {
	user_action action;
	const char *shows;
};

const osd_case osd_cases[] = {
	{ wheel_up, "Volume 45%" },
	{ wheel_down, "Volume 35%" },
	{ raise_key, "Volume 45%" },
	{ lower_key, "Volume 35%" },
	{ mute_key_twice, "Volume 40%" },
	{ middle_click_twice, "Volume 40%" },
	{ popup_slider_to, NULL },
	{ mixer_slider_to, NULL },
};

TEST_F(running_tray, LevelDisplayForTheKeysAndTheIcon)
{
	kernel.set("node /dev/mixer\nchannel vol 0 0\n");
	run([] {
		simulated_kernel kernel;
		for (const auto &c : osd_cases) {
			SCOPED_TRACE(
			    testing::Message() << "action " << c.action);
			kernel.set("node /dev/mixer\nchannel vol 40 40\n");
			on_poll(tray_icon);
			hide_osd();
			act(move_case{ "40 40", c.action, 70, {} });
			bool shown = osd_window != NULL &&
			    gtk_widget_get_visible(osd_window);
			ASSERT_EQ(shown, c.shows != NULL);
			if (shown) {
				EXPECT_STREQ(
				    gtk_label_get_text(GTK_LABEL(osd_label)),
				    c.shows);
			}
		}
	});
}

// Neither while the popup is shown, which tells the level itself; the
// popup coming up takes the display away.
TEST_F(running_tray, NoLevelDisplayWithThePopup)
{
	kernel.set("node /dev/mixer\nchannel vol 40 40\n");
	run([] {
		show_popup(popup_window);
		scroll(GDK_SCROLL_UP);
		press_key("XF86AudioRaiseVolume");
		EXPECT_EQ(osd_window, nullptr);
		hide_popup(popup_window);
		scroll(GDK_SCROLL_UP);
		ASSERT_NE(osd_window, nullptr);
		EXPECT_TRUE(gtk_widget_get_visible(osd_window));
		show_popup(popup_window);
		EXPECT_FALSE(gtk_widget_get_visible(osd_window));
	});
}

TEST_F(running_tray, ExitReturnsFromTheMainLoop)
{
	kernel.set("node /dev/mixer\n");
	run([] {});
	SUCCEED();
}

// The lines of a text.
std::vector<std::string>
lines(const std::string &text)
{
	std::vector<std::string> all;
	std::istringstream in(text);

	for (std::string line; std::getline(in, line);)
		all.push_back(line);
	return all;
}

struct role_case {
	int vol, pcm;
	const char *file, *icon_name;
};

const role_case role_cases[] = {
	{ 0, 40, "1.png", "audio-volume-muted" },
	{ 40, 40, "2.png", "audio-volume-medium" },
	{ 80, 80, "3.png", "audio-volume-high" },
};

// A picture that cannot be loaded: the theme's icon of the same role
// stands in, the file is named once however often it is drawn, and the
// picture comes back with its file.
TEST_F(tray, ThemeIconStandsInForAMissingPicture)
{
	for (const auto &c : role_cases) {
		const std::string file = std::string(TONVALE_ICON_DIR) + c.file;
		device(c.vol, c.pcm, "hide " + file + "\n");
		testing::internal::CaptureStderr();
		for (int tick = 0; tick < 2; tick++) {
			vol_changed = 1;
			on_poll(icon);
		}
		std::vector<std::string> told = lines(
		    testing::internal::GetCapturedStderr());
		ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
		EXPECT_EQ(told[0].rfind(std::string(progname()) + ": ", 0), 0u);
		EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
		EXPECT_EQ(gtk_status_icon_get_storage_type(icon),
		    GTK_IMAGE_ICON_NAME);
		EXPECT_STREQ(gtk_status_icon_get_icon_name(icon), c.icon_name);
		device(c.vol, c.pcm);
		vol_changed = 1;
		on_poll(icon);
		EXPECT_EQ(gtk_status_icon_get_storage_type(icon),
		    GTK_IMAGE_PIXBUF)
		    << c.file;
		EXPECT_EQ(effects().back(), picture + c.file);
	}
}

// A picture file that is there but is no PNG, or one cut short, is named
// with its reason, as a missing one is; the whole file loads as before.
TEST_F(tray, PictureFilesThatDoNotDecodeAreNamed)
{
	const std::string whole = read_file(TONVALE_ICON_DIR "2.png");
	const std::string end = whole.substr(whole.size() - 12);
	const struct {
		const char *name;
		std::string bytes;
	} broken[] = {
		{ "empty", "" },
		{ "text", "vol 50\n" },
		{ "cut short", whole.substr(0, whole.size() / 2) },
		{ "text with a PNG's end", "vol 50\n" + end },
		{ "a PNG's first and last bytes", whole.substr(0, 8) + end },
		{ "a PNG's header and end", whole.substr(0, 33) + end },
	};
	scratch_dir dir;

	for (const auto &c : broken) {
		const std::string file = dir / "picture.png";
		write_file(file, c.bytes);
		forget_unloadable_pictures();
		testing::internal::CaptureStderr();
		EXPECT_EQ(load_picture(file.c_str()), nullptr) << c.name;
		std::vector<std::string> told = lines(
		    testing::internal::GetCapturedStderr());
		ASSERT_EQ(told.size(), 1u) << c.name;
		const std::string named = std::string(progname()) + ": " + file;
		EXPECT_EQ(told[0].rfind(named + ": ", 0), 0u) << told[0];
	}
	write_file(dir / "picture.png", whole);
	GdkPixbuf *pixbuf = load_picture((dir / "picture.png").c_str());
	ASSERT_NE(pixbuf, nullptr);
	EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 48);
	EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
	g_object_unref(pixbuf);
}

} // namespace
