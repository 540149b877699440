#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "mixer/channels.h"
#include "mixer/device_check.h"
#include "ui/error_dialog.h"
#include "ui/instance.h"
#include "ui/popup.h"
#include "ui/tray.h"

// The program's only options of its own: --help and --version end the
// process before anything else happens, --no-osd turns the level display
// off. Every other argument is left to GTK, which takes out its own and
// leaves the rest unread.
static void
read_own_options(int argc, char *argv[])
{
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--no-osd") == 0)
			no_osd = 1;
		if (strcmp(argv[i], "--version") == 0) {
			puts("tonvale " TONVALE_VERSION);
			exit(0);
		}
		if (strcmp(argv[i], "--help") == 0) {
			fputs(
			    "usage: tonvale [--help | --version] [--no-osd] "
			    "[GTK option ...]\n"
			    "A volume control in the system tray; its "
			    "settings are in ~/.tonvalerc.\n"
			    "  --no-osd  show no level display for the volume "
			    "keys and the wheel\n",
			    stdout);
			exit(0);
		}
	}
}

// A second start on a display says so and ends before it touches the
// settings file or the device.
static void
claim_or_leave()
{
	if (claim_display())
		return;
	fprintf(stderr, "tonvale: already running on %s\n",
	    gdk_display_get_name(gdk_display_get_default()));
	exit(0);
}

int
main(int argc, char *argv[])
{
	bool display_open;

	read_own_options(argc, argv);
	display_open = gtk_init_check(&argc, &argv);
	if (display_open)
		claim_or_leave();
	compose_rcfile();
	// Before the display's absence is told: the file is read, or
	// created, even on a start that then fails for want of a display.
	load_settings();
	if (!display_open) {
		fputs("tonvale: cannot open display\n", stderr);
		exit(1);
	}
	set_device_exit_hook(show_device_exit);
	build_channels();
	build_popup();
	build_tray();
	return 0;
}
