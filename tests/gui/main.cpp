#include <gtest/gtest.h>

#include "app/gtk.h"

int
main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (!gtk_init_check(&argc, &argv)) {
		fprintf(stderr,
		    "no X display: run the window tests under Xvfb\n");
		return 1;
	}
	return RUN_ALL_TESTS();
}
