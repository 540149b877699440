#include "app/settings_file.h"

#include <sys/stat.h>

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ini.h>

#include "app/ini_lines.h"
#include "app/replace_file.h"
#include "app/text.h"

// What the file gives while it is read; copied into settings at the end.
struct config_values {
	char version[sizeof settings.font]; // nothing reads it
	char device[sizeof settings.device];
	char font[sizeof settings.font];
	int phonehead;
	int out;
	int phoneviasysctl;
};

// Why rcfile is empty, for write_settings to report.
static int rcfile_errno;

void
compose_rcfile()
{
	const char *home = getenv("HOME");
	struct passwd *pw;
	int len;

	if (home == NULL && (pw = getpwuid(getuid())) != NULL)
		home = pw->pw_dir;
	if (home == NULL) {
		warnx("no home directory: settings are neither read nor saved");
		rcfile_errno = ENOENT;
		return;
	}
	len = snprintf(settings.rcfile, sizeof settings.rcfile, "%s/.tonvalerc",
	    home);
	if (len < 0 || (size_t)len >= sizeof settings.rcfile) {
		settings.rcfile[0] = '\0';
		warnx("home directory too long: "
		      "settings are neither read nor saved");
		rcfile_errno = ENAMETOOLONG;
	}
}

static bool
is_key(const char *section, const char *name, const char *want_section,
    const char *want_name)
{
	return strcmp(section, want_section) == 0 &&
	    strcmp(name, want_name) == 0;
}

// atoi's conversion, with values beyond the int range clamped to it.
static int
to_int(const char *value)
{
	long n = strtol(value, NULL, 10);

	return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
}

static int
store_text(char *field, size_t size, const char *name, const char *value)
{
	if (copy_text(field, size, value))
		return 1;
	warnx("%s: %s longer than %zu bytes, ignored", settings.rcfile, name,
	    size - 1);
	return 0;
}

static int
config_handler(void *user, const char *section, const char *name,
    const char *value)
{
	config_values *values = (config_values *)user;
	GdkColor *color = &settings.color;

	if (is_key(section, name, "general", "device"))
		return store_text(values->device, sizeof values->device, name,
		    value);
	if (is_key(section, name, "window", "font"))
		return store_text(values->font, sizeof values->font, name,
		    value);
	if (is_key(section, name, "glogal", "version"))
		copy_text(values->version, sizeof values->version, value);
	else if (is_key(section, name, "mixer", "phonehead"))
		values->phonehead = to_int(value);
	else if (is_key(section, name, "mixer", "out"))
		values->out = to_int(value);
	else if (is_key(section, name, "mixer", "phoneviasysctl"))
		values->phoneviasysctl = to_int(value);
	else if (is_key(section, name, "window", "pixel"))
		color->pixel = (guint32)to_int(value);
	else if (is_key(section, name, "window", "red"))
		color->red = (guint16)to_int(value);
	else if (is_key(section, name, "window", "green"))
		color->green = (guint16)to_int(value);
	else if (is_key(section, name, "window", "blue"))
		color->blue = (guint16)to_int(value);
	else
		return 0;
	return 1;
}

static const GdkColor white = { 0, 65535, 65535, 65535 };

// First run: leave an empty file to edit. A link that leads nowhere is
// something the user put there, and is left alone.
static void
create_settings_file()
{
	struct stat st;
	int fd;

	if (lstat(settings.rcfile, &st) == 0) {
		errno = ENOENT;
		warn("%s", settings.rcfile);
	} else if ((fd = open(settings.rcfile, O_WRONLY | O_CREAT | O_EXCL,
			0666)) != -1)
		close(fd);
}

// Only a regular file is read, and opening it does not wait: a FIFO or a
// device would hold up the start-up for ever.
static FILE *
open_settings_file()
{
	int fd = open(settings.rcfile, O_RDONLY | O_NONBLOCK | O_NOCTTY);
	struct stat st;
	FILE *file;

	if (fd == -1) {
		if (errno == ENOENT)
			create_settings_file();
		else
			warn("%s", settings.rcfile);
		return NULL;
	}
	if (fstat(fd, &st) == -1)
		warn("%s", settings.rcfile);
	else if (S_ISDIR(st.st_mode)) {
		errno = EISDIR;
		warn("%s", settings.rcfile);
	} else if (!S_ISREG(st.st_mode))
		warnx("%s: not a regular file", settings.rcfile);
	else if ((file = fdopen(fd, "r")) != NULL)
		return file;
	else
		warn("%s", settings.rcfile);
	close(fd);
	return NULL;
}

// A file that fails part way through counts as unreadable: what was read
// of it is dropped.
static void
read_settings_file(config_values *values)
{
	line_reader reader = { open_settings_file(), false, 0 };

	if (reader.file == NULL)
		return;
	ini_parse_stream(read_line, &reader, config_handler, values);
	fclose(reader.file);
	if (reader.error != 0) {
		errno = reader.error;
		warn("%s", settings.rcfile);
		*values = config_values{};
		settings.color = white;
	}
}

void
load_settings()
{
	config_values values{};

	settings.color = white;
	if (settings.rcfile[0] != '\0')
		read_settings_file(&values);
	if (values.device[0] == '\0')
		copy_text(values.device, sizeof values.device, "/dev/mixer");
	if (values.font[0] == '\0')
		copy_text(values.font, sizeof values.font, "Sans 8");
	set_settings_device(values.device);
	copy_text(settings.font, sizeof settings.font, values.font);
	settings.phonehead = values.phonehead;
	settings.out = values.out;
	settings.phoneviasysctl = values.phoneviasysctl;
}

int
write_settings()
{
	char text[512];
	int len;

	if (settings.rcfile[0] == '\0') {
		errno = rcfile_errno;
		return -1;
	}
	// pixel goes out through %d: a top bit set reads back the same.
	len = snprintf(text, sizeof text,
	    "[general]\ndevice = %s\n\n[mixer]\nphonehead = %d\n"
	    "phoneviasysctl = %d\nout = %d\n\n[window]\npixel = %d\n"
	    "red = %d\ngreen = %d\nblue = %d\nfont = %s\n",
	    settings.device, settings.phonehead, settings.phoneviasysctl,
	    settings.out, (int)settings.color.pixel, settings.color.red,
	    settings.color.green, settings.color.blue, settings.font);
	return replace_file(settings.rcfile, text, (size_t)len);
}
