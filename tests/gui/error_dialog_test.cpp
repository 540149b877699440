// Where the error dialogs come up and what they are called.
#include <gtest/gtest.h>

#include "app/state.h"
#include "test_support.h"
#include "gui.h"
#include "ui/error_dialog.h"
#include "ui/popup.h"
#include "ui/settings_window.h"

namespace {

struct shown_dialog {
	std::string title;
	int x = 0, y = 0; // its centre on the screen
};

// Once the dialog is on the screen: notes what it shows and closes it.
gboolean
look(gpointer data)
{
	shown_dialog *seen = static_cast<shown_dialog *>(data);
	GtkAllocation box;
	gint x, y;

	if (error_dialog == NULL || !gtk_widget_get_mapped(error_dialog))
		return TRUE;
	gtk_widget_get_allocation(error_dialog, &box);
	gdk_window_get_origin(gtk_widget_get_window(error_dialog), &x, &y);
	seen->title = gtk_window_get_title(GTK_WINDOW(error_dialog));
	seen->x = x + box.width / 2;
	seen->y = y + box.height / 2;
	gtk_dialog_response(GTK_DIALOG(error_dialog), GTK_RESPONSE_CLOSE);
	return FALSE;
}

shown_dialog
show_over(GtkWidget *parent)
{
	shown_dialog seen;

	g_timeout_add(20, look, &seen);
	run_error_dialog(GTK_WINDOW(parent), "The device is gone.");
	return seen;
}

// The middle of a window as it stands on the screen.
void
centre_of(GtkWidget *window, int *x, int *y)
{
	GtkAllocation box;
	gint left, top;

	gtk_widget_get_allocation(window, &box);
	gdk_window_get_origin(gtk_widget_get_window(window), &left, &top);
	*x = left + box.width / 2;
	*y = top + box.height / 2;
}

class error_dialog_test : public testing::Test {
protected:
	void SetUp() override
	{
		reset_program_state();
		kernel.set("");
		build_popup();
	}

	simulated_kernel kernel;
};

// Moved off the middle of the screen, so that the middle of the window
// and that of the screen differ.
TEST_F(error_dialog_test, CentredOverTheSettingsWindow)
{
	on_settings(NULL, popup_window);
	gtk_window_move(GTK_WINDOW(settings_window), 20, 30);
	settle();
	int x, y;
	centre_of(settings_window, &x, &y);
	ASSERT_NE(x, gdk_screen_width() / 2);
	shown_dialog seen = show_over(settings_window);
	EXPECT_EQ(seen.title, "Tonvale");
	EXPECT_NEAR(seen.x, x, 1);
	EXPECT_NEAR(seen.y, y, 1);
}

// The popup is small and lies at the panel: its dialogs take the middle
// of the screen, shown or hidden.
TEST_F(error_dialog_test, PopupsInTheMiddleOfTheScreen)
{
	for (bool shown : { true, false }) {
		gtk_widget_set_visible(popup_window, shown);
		settle();
		shown_dialog seen = show_over(popup_window);
		EXPECT_EQ(seen.title, "Tonvale") << shown;
		EXPECT_NEAR(seen.x, gdk_screen_width() / 2, 1) << shown;
		EXPECT_NEAR(seen.y, gdk_screen_height() / 2, 1) << shown;
	}
}

// A dialog over the shown popup, which holds the pointer and the keyboard:
// the popup goes first, so that no grab is left to make the desktop modal.
TEST_F(error_dialog_test, PopupGoesBeforeItsDialogAndLeavesNoGrab)
{
	show_popup(popup_window);
	gdk_display_sync(gdk_display_get_default());
	settle();
	ASSERT_TRUE(gdk_pointer_is_grabbed());
	shown_dialog seen = show_over(popup_window);
	EXPECT_EQ(seen.title, "Tonvale");
	EXPECT_FALSE(gtk_widget_get_visible(popup_window));
	EXPECT_EQ(popup_visible, 0);
	settle();
	EXPECT_FALSE(gdk_pointer_is_grabbed());
}

} // namespace
