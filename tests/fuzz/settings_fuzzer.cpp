// Feeds arbitrary bytes to the real settings loader as the settings file and
// checks what every caller of load_settings relies on afterwards.
#include <err.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/settings_file.h"
#include "app/text.h"

// fd 2 is left open: closing it here would lose libFuzzer's crash reports
// along with the loader's warnings on over-long texts. run.sh passes
// -close_fd_mask=2 instead, which silences the target while libFuzzer and
// the sanitizers report on a copy of the descriptor.

static char dir[sizeof settings.rcfile];
static char rcfile[sizeof settings.rcfile];

static void
remove_scratch()
{
	unlink(rcfile);
	rmdir(dir);
}

extern "C" int
LLVMFuzzerInitialize(int *, char ***)
{
	const char *tmpdir = getenv("TMPDIR");
	int len;

	if (tmpdir == NULL || *tmpdir == '\0')
		tmpdir = "/tmp";
	len = snprintf(dir, sizeof dir, "%s/settings_fuzzer.XXXXXX", tmpdir);
	if (len < 0 || (size_t)len >= sizeof dir)
		errx(1, "TMPDIR too long for a settings file path");
	if (mkdtemp(dir) == NULL)
		err(1, "mkdtemp %s", dir);
	len = snprintf(rcfile, sizeof rcfile, "%s/.tonvalerc", dir);
	if (len < 0 || (size_t)len >= sizeof rcfile) {
		rmdir(dir);
		errx(1, "TMPDIR too long for a settings file path");
	}
	atexit(remove_scratch);
	return 0;
}

static void
write_rcfile(const uint8_t *data, size_t size)
{
	int fd = open(rcfile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ssize_t n;

	if (fd == -1)
		err(1, "%s", rcfile);
	for (; size > 0; data += n, size -= (size_t)n)
		if ((n = write(fd, data, size)) == -1)
			err(1, "%s", rcfile);
	if (close(fd) == -1)
		err(1, "%s", rcfile);
}

// A text field that the program later opens or hands to GTK: a missing
// terminator reads past the field, an empty one names nothing.
static void
check_text(const char *field, size_t size, const char *name)
{
	if (memchr(field, '\0', size) == NULL) {
		warnx("%s has no terminator within its %zu bytes", name, size);
		abort();
	}
	if (field[0] == '\0') {
		warnx("%s is empty", name);
		abort();
	}
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	write_rcfile(data, size);
	settings = settings_record{};
	copy_text(settings.rcfile, sizeof settings.rcfile, rcfile);
	load_settings();
	check_text(settings.device, sizeof settings.device, "device");
	check_text(settings.font, sizeof settings.font, "font");
	// Save writes to rcfile later on: the loader must leave it as it was.
	if (memcmp(settings.rcfile, rcfile, sizeof rcfile) != 0) {
		warnx("rcfile changed to %.*s", (int)sizeof settings.rcfile,
		    settings.rcfile);
		abort();
	}
	return 0;
}
