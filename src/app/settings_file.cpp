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

#include "app/text.h"
#include "mixer/device.h"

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
		warnx("home directory too long: settings are neither read nor "
		    "saved");
		rcfile_errno = ENAMETOOLONG;
	}
}

// The installed inih decides its own line length, continuation lines and
// byte-order mark handling. The file's rules are otherwise: 999-byte pieces,
// no continuation lines, no byte-order mark. The line reader below makes the
// parser follow them whatever its build options.

static bool
is_space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

static char *
skip_space(char *s)
{
	while (is_space(*s))
		s++;
	return s;
}

static void
strip_trailing_space(char *s)
{
	size_t len = strlen(s);

	while (len > 0 && is_space(s[len - 1]))
		s[--len] = '\0';
}

// The first of chars in s, or where an inline comment starts (a ";" right
// after white space), or the end of s.
static char *
find_chars_or_comment(char *s, const char *chars)
{
	bool was_space = false;

	for (; *s != '\0'; s++) {
		if ((chars != NULL && strchr(chars, *s) != NULL) ||
		    (was_space && *s == ';'))
			break;
		was_space = is_space(*s);
	}
	return s;
}

// No field takes a text longer than LONGEST_TEXT, and no section or key
// name is anywhere near LONGEST_NAME long.
enum { LONGEST_TEXT = sizeof settings.font - 1, LONGEST_NAME = 32 };

// Stands in for a value the parser cannot take whole: it converts to the
// same number and is still too long for every text field.
static void
long_value_stand_in(const char *value, char *out)
{
	const char *digits = value;
	size_t n = 0, ndigits;

	if (*digits == '+' || *digits == '-')
		out[n++] = *digits++;
	while (digits[0] == '0' && digits[1] >= '0' && digits[1] <= '9')
		digits++;
	ndigits = strspn(digits, "0123456789");
	if (ndigits > 10) {
		// Beyond the int range either way; the conversion clamps it.
		memset(out + n, '9', 11);
		n += 11;
	} else {
		memcpy(out + n, digits, ndigits);
		n += ndigits;
	}
	memset(out + n, 'x', LONGEST_TEXT + 1);
	out[n + LONGEST_TEXT + 1] = '\0';
}

// Rewrites a line longer than the parser's buffer into a short line that the
// parser reads to the same effect: the same section (a long section name
// matches none, cut or not), the same name and value, or a bad line.
static void
shorten_line(char *line, char *out, int size)
{
	char *end, *name, *value;
	char stand_in[16 + LONGEST_TEXT];

	strip_trailing_space(line);
	if (*line == ';' || *line == '#') {
		snprintf(out, size, "%s", "");
		return;
	}
	if (*line == '[') {
		end = find_chars_or_comment(line + 1, "]");
		if (*end == ']') {
			*end = '\0';
			snprintf(out, size, "[%.*s]", LONGEST_NAME, line + 1);
		} else
			snprintf(out, size, "%s", "[");
		return;
	}
	end = find_chars_or_comment(line, "=:");
	if (*end != '=' && *end != ':') {
		snprintf(out, size, "%s", "[");
		return;
	}
	*end = '\0';
	strip_trailing_space(name = line);
	value = end + 1;
	*find_chars_or_comment(value, NULL) = '\0';
	value = skip_space(value);
	strip_trailing_space(value);
	if (strlen(value) > LONGEST_TEXT + 1) {
		long_value_stand_in(value, stand_in);
		value = stand_in;
	}
	snprintf(out, size, "%.*s=%s", LONGEST_NAME, name, value);
}

struct line_reader {
	FILE *file;
	bool started;
};

// An ini_reader. The first line handed over is always empty, so that the
// parser never sees a byte-order mark on its first line; every line starts
// without white space, so that none reads as a continuation.
static char *
read_line(char *str, int num, void *stream)
{
	line_reader *reader = (line_reader *)stream;
	char piece[1000], *line;

	if (!reader->started) {
		reader->started = true;
		str[0] = '\0';
		return str;
	}
	if (fgets(piece, sizeof piece, reader->file) == NULL)
		return NULL;
	line = skip_space(piece);
	if (strlen(line) < (size_t)num)
		strcpy(str, line);
	else
		shorten_line(line, str, num);
	return str;
}

static bool
is_key(const char *section, const char *name, const char *want_section,
    const char *want_name)
{
	return strcmp(section, want_section) == 0 && strcmp(name, want_name) == 0;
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

int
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
		values->version = value;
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

static void
read_settings_file(config_values *values)
{
	line_reader reader = { fopen(settings.rcfile, "r"), false };
	struct stat st;
	int fd;

	if (reader.file != NULL) {
		ini_parse_stream(read_line, &reader, config_handler, values);
		fclose(reader.file);
		return;
	}
	// First run: leave an empty file to edit. One that exists but cannot
	// be read is left alone.
	if (lstat(settings.rcfile, &st) == -1 && errno == ENOENT &&
	    (fd = open(settings.rcfile, O_WRONLY | O_CREAT | O_EXCL, 0666)) != -1)
		close(fd);
}

void
load_settings()
{
	config_values values{};

	settings.color = GdkColor{ 0, 65535, 65535, 65535 };
	if (settings.rcfile[0] != '\0')
		read_settings_file(&values);
	if (values.device[0] == '\0')
		copy_text(values.device, sizeof values.device, "/dev/mixer");
	if (values.font[0] == '\0')
		copy_text(values.font, sizeof values.font, "Sans 8");
	set_mixer_device(values.device);
	copy_text(settings.font, sizeof settings.font, values.font);
	settings.phonehead = values.phonehead;
	settings.out = values.out;
	settings.phoneviasysctl = values.phoneviasysctl;
}

// Where the file really lives: a symbolic link stays, its target is replaced.
static int
settings_target(std::string *target)
{
	char link[PATH_MAX];
	struct stat st;
	ssize_t len;

	*target = settings.rcfile;
	for (int hops = 0; hops < 40; hops++) {
		if (lstat(target->c_str(), &st) == -1)
			return errno == ENOENT ? 0 : -1;
		if (!S_ISLNK(st.st_mode))
			return 0;
		if ((len = readlink(target->c_str(), link, sizeof link - 1)) == -1)
			return -1;
		link[len] = '\0';
		if (link[0] == '/')
			*target = link;
		else
			*target = target->substr(0, target->rfind('/') + 1) + link;
	}
	errno = ELOOP;
	return -1;
}

static mode_t
settings_mode(const char *target)
{
	struct stat st;
	mode_t mask;

	if (stat(target, &st) == 0)
		return st.st_mode & 07777;
	mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

static int
write_all(int fd, const char *text, size_t len)
{
	ssize_t n;

	for (; len > 0; text += n, len -= (size_t)n)
		if ((n = write(fd, text, len)) == -1)
			return -1;
	return 0;
}

// Writes text to fd, syncs and closes it; the first error is the one left
// in errno.
static int
finish_file(int fd, const char *text, size_t len, mode_t mode)
{
	int result = write_all(fd, text, len) == 0 && fchmod(fd, mode) == 0 &&
	    fsync(fd) == 0 ? 0 : -1;
	int saved = errno;

	if (close(fd) == -1 && result == 0)
		return -1;
	errno = saved;
	return result;
}

// Writes text to a temporary file beside target and renames it over
// target; on failure the temporary file goes and target is untouched.
static int
replace_file(const std::string &target, const char *text, size_t len)
{
	std::string temp = target + ".XXXXXX";
	int fd, saved;

	if ((fd = mkstemp(&temp[0])) == -1)
		return -1;
	if (finish_file(fd, text, len, settings_mode(target.c_str())) == -1 ||
	    rename(temp.c_str(), target.c_str()) == -1) {
		saved = errno;
		unlink(temp.c_str());
		errno = saved;
		return -1;
	}
	return 0;
}

int
write_settings()
{
	char text[512];
	std::string target;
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
	if (settings_target(&target) == -1)
		return -1;
	return replace_file(target, text, (size_t)len);
}
