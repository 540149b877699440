#include <stdio.h>
#include <stdlib.h>

#include "app/settings_file.h"
#include "app/state.h"
#include "mixer/channels.h"
#include "ui/popup.h"
#include "ui/tray.h"

int
main(int argc, char *argv[])
{
	compose_rcfile();
	// Before GTK: the file is read, or created, even on a start that then
	// fails for want of a display.
	load_settings();
	if (!gtk_init_check(&argc, &argv)) {
		fputs("tonvale: cannot open display\n", stderr);
		exit(1);
	}
	build_channels();
	build_popup();
	build_tray();
	return 0;
}
