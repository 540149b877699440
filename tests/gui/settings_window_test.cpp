// The Settings window and its Save.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "app/text.h"
#include "test_support.h"
#include "gui.h"
#include "ui/popup.h"
#include "ui/settings_window.h"
#include "ui/widgets.h"
#include "ui/tray.h"

namespace {

// The buttons of the window, found by their labels.
GtkWidget *
find_button(GtkWidget *w, const char *label)
{
	if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) != NULL &&
	    strcmp(gtk_button_get_label(GTK_BUTTON(w)), label) == 0)
		return w;
	if (!GTK_IS_CONTAINER(w))
		return NULL;
	GList *children = gtk_container_get_children(GTK_CONTAINER(w));
	GtkWidget *found = NULL;
	for (GList *l = children; l != NULL && found == NULL; l = l->next)
		found = find_button(GTK_WIDGET(l->data), label);
	g_list_free(children);
	return found;
}

void
click(const char *label)
{
	gtk_button_clicked(GTK_BUTTON(find_button(settings_window, label)));
}

// Every label's text on every page, in the order of the pages.
std::vector<std::string>
labels(GtkWidget *w)
{
	std::vector<std::string> all;

	if (GTK_IS_LABEL(w))
		all.push_back(gtk_label_get_text(GTK_LABEL(w)));
	if (GTK_IS_TABLE(w)) {
		GList *children = gtk_container_get_children(GTK_CONTAINER(w));
		for (GList *l = g_list_last(children); l != NULL; l = l->prev)
			if (GTK_IS_LABEL(l->data))
				all.push_back(
				    gtk_label_get_text(GTK_LABEL(l->data)));
		g_list_free(children);
	} else if (GTK_IS_CONTAINER(w) && !GTK_IS_BUTTON(w)) {
		GList *children = gtk_container_get_children(GTK_CONTAINER(w));
		for (GList *l = children; l != NULL; l = l->next) {
			auto more = labels(GTK_WIDGET(l->data));
			all.insert(all.end(), more.begin(), more.end());
		}
		g_list_free(children);
	}
	return all;
}

std::string
current_font()
{
	gchar *font = NULL;

	g_object_get(gtk_settings_get_default(), "gtk-font-name", &font, NULL);
	std::string name = font;
	g_free(font);
	return name;
}

class settings_window_test : public testing::Test {
protected:
	void SetUp() override
	{
		reset_program_state();
		setenv("HOME", home.path().c_str(), 1);
		compose_rcfile();
		load_settings();
		build_popup();
		kernel.set("unit 0\nnode /dev/mixer\nchannel vol 0 0\n"
			   "node /dev/mixer1\nchannel vol 9 9\n");
	}

	void open() { on_settings(NULL, popup_window); }

	int spin(GtkWidget *s)
	{
		return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(s));
	}

	scratch_dir home;
	simulated_kernel kernel;
};

TEST_F(settings_window_test, ShowsTheSettings)
{
	set_settings_device("/dev/mixer3");
	settings.phoneviasysctl = 2;
	settings.phonehead = 12;
	settings.out = 4;
	settings.color = GdkColor{ 0, 0x1000, 0x2000, 0x3000 };
	open();
	EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(settings_window)),
	    "Tonvale - Settings");
	gint w, h;
	gtk_widget_get_size_request(settings_window, &w, &h);
	EXPECT_EQ(w, 725);
	EXPECT_GE(h, 370);
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(device_entry)),
	    "/dev/mixer3");
	EXPECT_TRUE(gtk_toggle_button_get_active(
	    GTK_TOGGLE_BUTTON(phoneviasysctl_check)));
	EXPECT_EQ(spin(frontpanel_spin), 0);
	EXPECT_EQ(spin(phonehead_spin), 10);
	EXPECT_EQ(spin(out_spin), 4);
	GdkColor color;
	gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(color_sel),
	    &color);
	EXPECT_EQ(color.red, 0x1000);
	EXPECT_EQ(color.blue, 0x3000);
	EXPECT_EQ(labels(settings_window),
	    (std::vector<std::string>{
		"Mixer device: ", "Head Phone via sysctl: ",
		"Front Panel unit: ", "Head Phone Unit: ", "Sound out Unit: ",
		"Window color: ", "Font: " }));
	GtkWidget *vbox = gtk_bin_get_child(GTK_BIN(settings_window));
	GList *boxed = gtk_container_get_children(GTK_CONTAINER(vbox));
	GtkNotebook *notebook = GTK_NOTEBOOK(boxed->data);
	g_list_free(boxed);
	std::vector<std::string> tabs;
	for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++)
		tabs.push_back(gtk_notebook_get_tab_label_text(notebook,
		    gtk_notebook_get_nth_page(notebook, i)));
	EXPECT_EQ(tabs,
	    (std::vector<std::string>{ "General", "Window", "Font" }));
}

TEST_F(settings_window_test, SaveStoresWritesAndApplies)
{
	settings.phoneviasysctl = 2;
	settings.phonehead = 12;
	settings.color.pixel = 77;
	open();
	gtk_entry_set_text(GTK_ENTRY(device_entry), "/dev/mixer2");
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(out_spin), 3);
	GdkColor pink = { 0, 0xffff, 0x8000, 0x8000 };
	gtk_color_selection_set_current_color(GTK_COLOR_SELECTION(color_sel),
	    &pink);
	gtk_font_selection_set_font_name(GTK_FONT_SELECTION(font_sel),
	    "Monospace 11");
	click("Save");

	EXPECT_EQ(read_file(home / ".tonvalerc"),
	    "[general]\ndevice = /dev/mixer2\n\n[mixer]\nphonehead = 10\n"
	    "phoneviasysctl = 1\nout = 3\n\n[window]\npixel = 77\n"
	    "red = 65535\ngreen = 32768\nblue = 32768\nfont = Monospace 11\n");
	// The changed path is tried as a mixer before anything is stored.
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "open /dev/mixer1 = N",
		"ioctl /dev/mixer1 DEVMASK = 0x00000001",
		"ioctl /dev/mixer1 RECMASK = 0x00000000",
		"ioctl /dev/mixer1 RECSRC = 0x00000000", "close /dev/mixer1 N",
		"sysctl hw.snd.default_unit 3 = 0" }));
	EXPECT_EQ(gtk_widget_get_modifier_style(popup_window)
		      ->bg[GTK_STATE_NORMAL]
		      .green,
	    0x8000);
	EXPECT_EQ(current_font(), "Monospace 11");
	EXPECT_NE(settings_window, nullptr);
}

TEST_F(settings_window_test, SaveSetsTheOutputUnitWithSwitchingOff)
{
	settings.out = 6;
	open();
	click("Save");
	EXPECT_EQ(settings.phoneviasysctl, 0);
	EXPECT_EQ(kernel.calls(),
	    std::vector<std::string>{ "sysctl hw.snd.default_unit 6 = 0" });
}

TEST_F(settings_window_test, SavedDevicePathTakesEffectAtNextTick)
{
	open();
	gtk_entry_set_text(GTK_ENTRY(device_entry), "/dev/mixer2");
	click("Save");
	size_t saved = kernel.calls().size();
	GtkStatusIcon *icon = gtk_status_icon_new();
	on_poll(icon);
	g_object_unref(icon);
	EXPECT_EQ(kernel.calls().at(saved), "open /dev/mixer1 = N");
}

// A changed path that does not open as a mixer would end the program at
// the next tick and at every start after it: Save refuses it, names the
// field and what failed, and keeps the old path and file.
TEST_F(settings_window_test, DevicePathThatIsNoMixerIsRefused)
{
	const struct {
		const char *path, *dialog;
	} cases[] = {
		{ "/dev/mixr",
		    "Mixer device: /dev/mixr: No such file or "
		    "directory" },
		{ "/dev/dsp",
		    "Mixer device: /dev/dsp: "
		    "SOUND_MIXER_READ_DEVMASK: Inappropriate ioctl "
		    "for device" },
		{ "/dev/mixer3",
		    "Mixer device: /dev/mixer2: No such file or "
		    "directory" },
	};

	kernel.set("unit 0\nnode /dev/mixer\nnode /dev/dsp\n"
		   "fail DEVMASK ENOTTY\n");
	open();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		gtk_entry_set_text(GTK_ENTRY(device_entry), c.path);
		std::string text;
		answer_error_dialog(&text);
		click("Save");
		EXPECT_EQ(text, c.dialog);
		EXPECT_STREQ(settings.device, "/dev/mixer");
		EXPECT_EQ(read_file(home / ".tonvalerc"), "");
	}
}

TEST_F(settings_window_test, FailedUnitWriteReportsAndShowsDialog)
{
	kernel.set("unit 0\nunit-refuse 3 EINVAL\n");
	settings.out = 3;
	open();
	std::string text;
	answer_error_dialog(&text);
	testing::internal::CaptureStderr();
	click("Save");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    "Sysctl hw.snd.default_unit: Invalid argument\n");
	EXPECT_EQ(text, "Sysctl hw.snd.default_unit: Invalid argument");
	EXPECT_TRUE(exists(home / ".tonvalerc"));
	EXPECT_NE(read_file(home / ".tonvalerc"), "");
}

TEST_F(settings_window_test, UnwritableFileIsReportedOldFileStays)
{
	// A directory where the file should be: the new file cannot replace it.
	unlink((home / ".tonvalerc").c_str());
	ASSERT_EQ(mkdir((home / ".tonvalerc").c_str(), 0755), 0);
	write_file(home / ".tonvalerc/keep", "x");
	open();
	gtk_spin_button_set_value(GTK_SPIN_BUTTON(out_spin), 2);
	std::string text;
	answer_error_dialog(&text);
	testing::internal::CaptureStderr();
	click("Save");
	std::string err = testing::internal::GetCapturedStderr();
	std::string file = home / ".tonvalerc";
	EXPECT_EQ(err,
	    std::string(progname()) + ": " + file + ": Is a directory\n");
	EXPECT_EQ(text,
	    "Cannot save the settings to " + file + ": Is a directory");
	EXPECT_EQ(read_file(home / ".tonvalerc/keep"), "x");
	// The other steps still ran.
	EXPECT_EQ(kernel.calls(),
	    std::vector<std::string>{ "sysctl hw.snd.default_unit 2 = 0" });
}

TEST_F(settings_window_test, OverLongDeviceIsRefusedNotCut)
{
	open();
	std::string accents;
	for (int i = 0; i < 30; i++)
		accents += "\xc3\xa9"; // 30 characters, 60 bytes
	gtk_entry_set_text(GTK_ENTRY(device_entry), ("/" + accents).c_str());
	std::string text;
	answer_error_dialog(&text);
	click("Save");
	EXPECT_EQ(text, "The mixer device path is longer than 54 bytes.");
	EXPECT_STREQ(settings.device, "/dev/mixer");
	EXPECT_EQ(read_file(home / ".tonvalerc"), "");
	EXPECT_EQ(kernel.calls(), std::vector<std::string>{});
	EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(device_entry)), "/" + accents);
}

// The file's font line after Save.
std::string
saved_font(const std::string &rcfile)
{
	std::string text = read_file(rcfile);
	size_t at = text.find("\nfont = ");

	return at == std::string::npos ?
	    "" :
	    text.substr(at + 8, text.size() - at - 9);
}

struct font_case {
	const char *name;
	const char *stored; // settings.font when the window opens
	const char *chosen; // picked in the selection; NULL: untouched
	const char *saved;
};

// The selection shows "Sans" as "Sans 0", a style the family lacks as
// another, a font not installed as "Sans 10": none of that is the user's
// choice.
const font_case font_cases[] = {
	{ "UntouchedWithoutSize", "Sans", NULL, "Sans" },
	{ "UntouchedStyleNotInstalled", "DejaVu Sans Bold Italic 7", NULL,
	    "DejaVu Sans Bold Italic 7" },
	{ "UntouchedFontNotInstalled", "Nonesuch Grotesk 9", NULL,
	    "Nonesuch Grotesk 9" },
	{ "Chosen", "Sans", "Monospace 11", "Monospace 11" },
};

void
PrintTo(const font_case &c, std::ostream *os)
{
	*os << c.name;
}

class font_saving : public settings_window_test,
		    public testing::WithParamInterface<font_case> {};

TEST_P(font_saving, StoresOnlyWhatTheUserChose)
{
	const font_case &c = GetParam();
	copy_text(settings.font, sizeof settings.font, c.stored);
	open();
	if (c.chosen != NULL)
		gtk_font_selection_set_font_name(GTK_FONT_SELECTION(font_sel),
		    c.chosen);
	click("Save");
	EXPECT_EQ(saved_font(home / ".tonvalerc"), c.saved);
	EXPECT_STREQ(settings.font, c.saved);
	EXPECT_EQ(current_font(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(, font_saving, testing::ValuesIn(font_cases),
    case_name());

struct device_case {
	const char *name;
	std::string text;
	bool refused;
};

const device_case device_cases[] = {
	{ "PastedLines", "/dev/mixer\n[mixer]\nphoneviasysctl=1", true },
	{ "Tab", "/dev/mi\txer1", true },
	{ "CarriageReturn", "/dev/mixer1\r", true },
	{ "Delete", "/dev/mixer1\x7f", true },
	{ "NextLine", "/dev/mixer1\xc2\x85", true },
	{ "Plain", "/dev/mixer1", false },
	{ "Accented", "/dev/m\xc3\xa9lange", false },
};

void
PrintTo(const device_case &c, std::ostream *os)
{
	*os << c.name;
}

class device_saving : public settings_window_test,
		      public testing::WithParamInterface<device_case> {};

TEST_P(device_saving, RefusesControlCharacters)
{
	const device_case &c = GetParam();
	if (!c.refused)
		kernel.set("unit 0\nnode " + c.text + "\n");
	open();
	gtk_entry_set_text(GTK_ENTRY(device_entry), c.text.c_str());
	std::string text;
	if (c.refused)
		answer_error_dialog(&text);
	click("Save");
	EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(device_entry)), c.text);
	if (!c.refused) {
		EXPECT_EQ(settings.device, c.text);
		return;
	}
	EXPECT_EQ(text, "The mixer device path contains a control character.");
	EXPECT_STREQ(settings.device, "/dev/mixer");
	EXPECT_EQ(read_file(home / ".tonvalerc"), "");
	EXPECT_EQ(kernel.calls(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, device_saving, testing::ValuesIn(device_cases),
    case_name());

// A stored name without a size shows as size 0, which another family
// chosen keeps: GTK would warn about it at every start.
TEST_F(settings_window_test, ChosenFontOfSizeZeroIsRefused)
{
	copy_text(settings.font, sizeof settings.font, "Sans");
	open();
	gtk_font_selection_set_font_name(GTK_FONT_SELECTION(font_sel),
	    "Serif 0");
	std::string text;
	answer_error_dialog(&text);
	click("Save");
	EXPECT_EQ(text, "The font size is 0.");
	EXPECT_STREQ(settings.font, "Sans");
	EXPECT_EQ(read_file(home / ".tonvalerc"), "");
	EXPECT_EQ(kernel.calls(), std::vector<std::string>{});
}

TEST_F(settings_window_test, PasteKeepsTheFirstLine)
{
	open();
	gtk_entry_set_text(GTK_ENTRY(device_entry), "");
	gtk_clipboard_set_text(
	    gtk_widget_get_clipboard(device_entry, GDK_SELECTION_CLIPBOARD),
	    "/dev/mixer1\n[mixer]\nphoneviasysctl=1\n", -1);
	g_signal_emit_by_name(device_entry, "paste-clipboard");
	for (int i = 0;
	     i < 100 && *gtk_entry_get_text(GTK_ENTRY(device_entry)) == '\0';
	     i++) {
		settle();
		g_usleep(10000);
	}
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(device_entry)),
	    "/dev/mixer1");
}

TEST_F(settings_window_test, EntryTakesAtMost55Characters)
{
	open();
	gtk_entry_set_text(GTK_ENTRY(device_entry),
	    std::string(60, 'd').c_str());
	EXPECT_EQ(strlen(gtk_entry_get_text(GTK_ENTRY(device_entry))), 55u);
}

TEST_F(settings_window_test, CloseAndEscapeDiscardTheEdits)
{
	const std::pair<const char *, void (*)()> closes[] = {
		{ "Close", [] { click("Close"); } },
		{ "Escape", [] { press_escape(settings_window); } },
	};
	for (const auto &close : closes) {
		open();
		gtk_entry_set_text(GTK_ENTRY(device_entry), "/dev/mixer5");
		close.second();
		EXPECT_EQ(settings_window, nullptr) << close.first;
		EXPECT_STREQ(settings.device, "/dev/mixer") << close.first;
		EXPECT_EQ(read_file(home / ".tonvalerc"), "") << close.first;
	}
	open();
	EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(device_entry)), "/dev/mixer");
}

TEST_F(settings_window_test, OpeningTwicePresentsTheOpenWindow)
{
	open();
	GtkWidget *first = settings_window, *entry = device_entry;
	open();
	EXPECT_EQ(settings_window, first);
	EXPECT_EQ(device_entry, entry);
}

// Every widget of the window, the pages' too, whether shown or not.
void
all_widgets(GtkWidget *w, std::vector<GtkWidget *> *found)
{
	found->push_back(w);
	if (GTK_IS_CONTAINER(w) && !GTK_IS_COLOR_SELECTION(w) &&
	    !GTK_IS_FONT_SELECTION(w))
		gtk_container_foreach(
		    GTK_CONTAINER(w),
		    [](GtkWidget *child, gpointer data) {
			    all_widgets(child,
				static_cast<std::vector<GtkWidget *> *>(data));
		    },
		    found);
}

// The widgets that are cut: given less room than they ask for, or placed
// beyond the window's own room, on the page that shows them.
std::vector<std::string>
cut_widgets()
{
	GtkWidget *notebook = NULL;
	std::vector<GtkWidget *> widgets;
	std::vector<std::string> cut;
	GtkAllocation window;

	all_widgets(settings_window, &widgets);
	for (GtkWidget *w : widgets)
		if (GTK_IS_NOTEBOOK(w))
			notebook = w;
	settle_size(settings_window);
	gtk_widget_get_allocation(settings_window, &window);
	for (int page = 0; page < 3; page++) {
		gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), page);
		settle();
		for (GtkWidget *w : widgets) {
			if (!gtk_widget_get_mapped(w) || w == settings_window)
				continue;
			GtkRequisition need;
			GtkAllocation box;
			gtk_widget_get_child_requisition(w, &need);
			gtk_widget_get_allocation(w, &box);
			if (box.width < need.width ||
			    box.height < need.height ||
			    box.x + box.width > window.width ||
			    box.y + box.height > window.height)
				cut.push_back(G_OBJECT_TYPE_NAME(w));
		}
	}
	return cut;
}

// A font bigger than the one the fixed size was made for grows the window
// to what its fields and buttons need, whether it was chosen before the
// window opened or saved in it; a smaller one gives the room back, down to
// 725 by 370. At 16 points the window still fits the test's screen.
TEST_F(settings_window_test, EveryFieldWholeAtAnyFont)
{
	for (const char *font : { "Sans 8", "Sans 16" }) {
		SCOPED_TRACE(font);
		apply_font(font);
		open();
		EXPECT_EQ(cut_widgets(), std::vector<std::string>{});
		gtk_widget_destroy(settings_window);
	}
	open();
	gint least_w, least_h, w, h;
	gtk_widget_get_size_request(settings_window, &least_w, &least_h);
	for (const char *font : { "Sans 8", "Sans 16", "Sans 8" }) {
		SCOPED_TRACE(std::string("saved ") + font);
		gtk_font_selection_set_font_name(GTK_FONT_SELECTION(font_sel),
		    font);
		click("Save");
		settle();
		EXPECT_EQ(cut_widgets(), std::vector<std::string>{});
	}
	gtk_widget_get_size_request(settings_window, &w, &h);
	EXPECT_EQ(w, least_w);
	EXPECT_EQ(h, least_h);
	apply_font("Sans 8");
}

} // namespace
