// The keys and the wheel on the level sliders of the popup and the Mixer
// window: up raises the level, as on the tray icon.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include "app/state.h"
#include "test_support.h"
#include "gui.h"
#include "mixer/channels.h"
#include "ui/mixer_window.h"
#include "ui/popup.h"

namespace {

// A key or a turn of the wheel, as X delivers it to the focused slider.
struct input {
	guint keyval; // 0 for the wheel
	GdkModifierType state;
	GdkScrollDirection wheel;
};

struct move_case {
	const char *name;
	input in;
	int start, level; // the slider's value before and after
};

void
PrintTo(const move_case &c, std::ostream *out)
{
	*out << c.name;
}

const GdkModifierType plain = (GdkModifierType)0;

input
key(guint keyval, GdkModifierType state = plain)
{
	return { keyval, state, GDK_SCROLL_UP };
}

input
wheel(GdkScrollDirection direction)
{
	return { 0, plain, direction };
}

const move_case move_cases[] = {
	{ "Up", key(GDK_Up), 50, 51 },
	{ "Down", key(GDK_Down), 50, 49 },
	{ "Right", key(GDK_Right), 50, 51 },
	{ "Left", key(GDK_Left), 50, 49 },
	{ "KeypadUp", key(GDK_KP_Up), 50, 51 },
	{ "PageUp", key(GDK_Page_Up), 50, 60 },
	{ "PageDown", key(GDK_Page_Down), 50, 40 },
	{ "ControlUp", key(GDK_Up, GDK_CONTROL_MASK), 50, 60 },
	{ "ControlDown", key(GDK_Down, GDK_CONTROL_MASK), 50, 40 },
	{ "Home", key(GDK_Home), 50, 0 },
	{ "End", key(GDK_End), 50, 100 },
	{ "UpAtTheTop", key(GDK_Up), 100, 100 },
	{ "DownAtTheBottom", key(GDK_Down), 0, 0 },
	{ "WheelUp", wheel(GDK_SCROLL_UP), 50, 52 },
	{ "WheelDown", wheel(GDK_SCROLL_DOWN), 50, 48 },
	{ "WheelUpNearTheTop", wheel(GDK_SCROLL_UP), 99, 100 },
	{ "WheelDownNearTheBottom", wheel(GDK_SCROLL_DOWN), 1, 0 },
	{ "WheelRight", wheel(GDK_SCROLL_RIGHT), 50, 52 },
	{ "WheelLeft", wheel(GDK_SCROLL_LEFT), 50, 48 },
};

void
send(GtkWidget *slider, const input &in)
{
	GdkEvent *event;

	if (in.keyval != 0) {
		GdkKeymapKey *keys;
		gint n;
		ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(NULL, in.keyval,
		    &keys, &n));
		event = gdk_event_new(GDK_KEY_PRESS);
		event->key.keyval = in.keyval;
		event->key.state = in.state;
		event->key.hardware_keycode = keys[0].keycode;
		event->key.group = keys[0].group;
		g_free(keys);
	} else {
		event = gdk_event_new(GDK_SCROLL);
		event->scroll.direction = in.wheel;
	}
	event->any.window = GDK_WINDOW(
	    g_object_ref(gtk_widget_get_window(slider)));
	gtk_widget_event(slider, event);
	gdk_event_free(event);
}

class level_slider : public testing::TestWithParam<move_case> {
protected:
	void SetUp() override
	{
		reset_program_state();
		kernel.set(device(GetParam().start));
		build_popup();
		connect_popup();
		on_mixer(NULL, popup_window);
		show_popup(popup_window);
		settle();
	}

	static std::string device(int level)
	{
		std::string l = std::to_string(level);
		return "node /dev/mixer\nchannel vol " + l + " " + l + "\n";
	}

	// The slider's value, and the level it wrote to the device.
	void expect_moved(GtkWidget *slider)
	{
		const move_case &c = GetParam();

		gtk_range_set_value(GTK_RANGE(slider), c.start);
		kernel.set(device(c.start));
		send(slider, c.in);
		EXPECT_EQ(gtk_range_get_value(GTK_RANGE(slider)), c.level);
		std::vector<std::string> writes;
		for (const auto &call : kernel.calls())
			if (call.find("WRITE(vol)") != std::string::npos)
				writes.push_back(call);
		char word[16];
		snprintf(word, sizeof word, "0x%08x", c.level | c.level << 8);
		if (c.level == c.start)
			EXPECT_EQ(writes, std::vector<std::string>{});
		else
			EXPECT_EQ(writes,
			    std::vector<std::string>{ "ioctl /dev/mixer "
						      "WRITE(vol) " +
				std::string(word) + " = 0" });
	}

	simulated_kernel kernel;
};

TEST_P(level_slider, Popup)
{
	expect_moved(vol_slider);
}

TEST_P(level_slider, MixerWindow)
{
	expect_moved(channel_sliders[find_channel("vol")]);
}

INSTANTIATE_TEST_SUITE_P(moves, level_slider, testing::ValuesIn(move_cases),
    case_name());

} // namespace
