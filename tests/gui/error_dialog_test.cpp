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

int
dialogs_shown()
{
	GList *all = gtk_window_list_toplevels();
	int n = 0;

	for (GList *l = all; l != NULL; l = l->next)
		if (GTK_IS_MESSAGE_DIALOG(l->data) &&
		    gtk_widget_get_visible(GTK_WIDGET(l->data)))
			n++;
	g_list_free(all);
	return n;
}

struct repeat_seen {
	int dialogs = 0;
	GtkWidget *first = NULL, *after = NULL;
	std::string other; // what the other dialog said
	int strays = 0;	   // second dialogs of the first kind
};

// Closes a second dialog of the first kind, which would wait for ever.
gboolean
close_stray(gpointer data)
{
	repeat_seen *seen = static_cast<repeat_seen *>(data);

	if (error_dialog != NULL && error_dialog != seen->first &&
	    seen->other.empty()) {
		seen->strays++;
		gtk_dialog_response(GTK_DIALOG(error_dialog),
		    GTK_RESPONSE_CLOSE);
	}
	return TRUE;
}

// While the first dialog runs, minimised: the same failure again, from
// the popup, which brings the running dialog back and opens no other;
// then a different one, which has a dialog of its own.
gboolean
repeat(gpointer data)
{
	repeat_seen *seen = static_cast<repeat_seen *>(data);

	if (error_dialog == NULL || !gtk_widget_get_mapped(error_dialog))
		return TRUE;
	seen->first = error_dialog;
	gtk_window_iconify(GTK_WINDOW(error_dialog));
	guint closer = g_timeout_add(200, close_stray, seen);
	run_error_dialog(GTK_WINDOW(popup_window), "The device is gone.");
	seen->dialogs = dialogs_shown();
	seen->after = error_dialog;
	g_source_remove(closer);
	answer_error_dialog(&seen->other);
	run_error_dialog(GTK_WINDOW(popup_window), "Something else.");
	gtk_dialog_response(GTK_DIALOG(seen->first), GTK_RESPONSE_CLOSE);
	return FALSE;
}

TEST_F(error_dialog_test, OneDialogOfAKindAtATime)
{
	repeat_seen seen;

	g_timeout_add(20, repeat, &seen);
	run_error_dialog(GTK_WINDOW(popup_window), "The device is gone.");
	EXPECT_EQ(seen.strays, 0);
	EXPECT_EQ(seen.dialogs, 1);
	EXPECT_EQ(seen.after, seen.first);
	EXPECT_EQ(seen.other, "Something else.");
	EXPECT_EQ(error_dialog, nullptr);
	settle();
	EXPECT_EQ(dialogs_shown(), 0);
}

} // namespace
