#include "mixer/sound_units.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Owns the descriptor on /dev/sndstat for one reading of it.
class sndstat_fd {
public:
	sndstat_fd()
	    : fd_(open("/dev/sndstat", O_RDONLY | O_NONBLOCK | O_CLOEXEC))
	{
	}
	~sndstat_fd()
	{
		if (fd_ >= 0)
			close(fd_);
	}
	sndstat_fd(const sndstat_fd &) = delete;
	sndstat_fd &operator=(const sndstat_fd &) = delete;
	int get() const { return fd_; }

private:
	int fd_;
};

// A piece of the text, which is not NUL-terminated.
struct span {
	const char *at;
	size_t len;
};

static bool
starts_with(span s, const char *prefix)
{
	size_t n = strlen(prefix);

	return s.len >= n && memcmp(s.at, prefix, n) == 0;
}

static bool
equals(span s, const char *text)
{
	return s.len == strlen(text) && memcmp(s.at, text, s.len) == 0;
}

// The last c in s, or -1.
static long
last(span s, char c)
{
	for (size_t i = s.len; i > 0; i--)
		if (s.at[i - 1] == c)
			return (long)(i - 1);
	return -1;
}

static bool
is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// The capabilities in the line's last parentheses: "play", "rec",
// "play/rec", "play/rec simplex" or "mixer only"; with hw.snd.verbose set,
// counts such as "1p:1v/1r:1v"; from older kernels "1p/1r/4v channels
// duplex default". A unit can play when it has a play channel.
static bool
can_play(span caps)
{
	size_t digits = 0;
	bool some = false;

	if (starts_with(caps, "play"))
		return true;
	while (digits < caps.len && is_digit(caps.at[digits]))
		some |= caps.at[digits++] != '0';
	return some && digits < caps.len && caps.at[digits] == 'p';
}

// A description shown as a menu item: printable, not empty, not huge.
static bool
is_description(span text)
{
	if (text.len == 0 || text.len > DESCRIPTION_LIMIT)
		return false;
	for (size_t i = 0; i < text.len; i++)
		if ((unsigned char)text.at[i] < ' ' || text.at[i] == 0x7f)
			return false;
	return true;
}

// The unit number of "pcmN:"; nine digits stay within an int.
static bool
unit_number(span line, int *unit, size_t *colon)
{
	size_t i = 3;

	if (!starts_with(line, "pcm"))
		return false;
	*unit = 0;
	for (; i < line.len && is_digit(line.at[i]) && i < 3 + 9; i++)
		*unit = *unit * 10 + (line.at[i] - '0');
	*colon = i;
	return i > 3 && i < line.len && line.at[i] == ':';
}

// "pcm0: <Realtek ALC892 (Analog)> (play/rec) default"; with hw.snd.verbose
// set, the driver's status stands between the description and the
// capabilities: "pcm0: <...> on hdaa0 (1p:1v/1r:1v) default".
static bool
parse_unit_line(span line, sound_unit *found)
{
	span rest, description, caps;
	long close, open;
	size_t colon;
	const char *shut;

	if (!unit_number(line, &found->unit, &colon))
		return false;
	rest = { line.at + colon + 1, line.len - colon - 1 };
	if (!starts_with(rest, " <") || (close = last(rest, '>')) < 2 ||
	    (open = last(rest, '(')) < close)
		return false;
	shut = (const char *)memchr(rest.at + open, ')', rest.len - open);
	if (shut == NULL)
		return false;
	caps = { rest.at + open + 1, (size_t)(shut - rest.at - open - 1) };
	description = { rest.at + 2, (size_t)close - 2 };
	if (!can_play(caps) || !is_description(description))
		return false;
	snprintf(found->label, sizeof found->label, "pcm%d: %.*s", found->unit,
	    (int)description.len, description.at);
	return true;
}

static bool
listed(const sound_units *units, int unit)
{
	for (int i = 0; i < units->count; i++)
		if (units->at[i].unit == unit)
			return true;
	return false;
}

// Only the kernel's own list counts: FreeBSD follows it with the devices
// that programs such as virtual_oss announce, which no value of
// hw.snd.default_unit selects, and hw.snd.verbose adds lines of channel
// details (indented) and of file versions (under a heading of their own).
void
parse_sound_units(const char *text, size_t len, sound_units *units)
{
	const char *end = text + len, *next;
	bool in_list = false;
	sound_unit found;
	span line;

	units->count = 0;
	for (; text < end; text = next) {
		next = (const char *)memchr(text, '\n', (size_t)(end - text));
		line = { text, (size_t)((next != NULL ? next : end) - text) };
		next = next != NULL ? next + 1 : end;
		if (line.len == 0 || line.at[0] == '\t' || line.at[0] == ' ')
			continue;
		if (line.at[line.len - 1] == ':' && !starts_with(line, "pcm"))
			in_list = equals(line, "Installed devices:");
		else if (in_list && units->count < SOUND_UNITS_MAX &&
		    parse_unit_line(line, &found) && !listed(units, found.unit))
			units->at[units->count++] = found;
	}
}

// A text cut at the limit ends with a part of a line, which is left out.
static size_t
read_sndstat(int fd, char *text)
{
	size_t len = 0;
	ssize_t n;

	while (len < SNDSTAT_LIMIT) {
		n = read(fd, text + len, SNDSTAT_LIMIT - len);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno != EAGAIN)
			return 0;
		if (n <= 0)
			return len;
		len += (size_t)n;
	}
	while (len > 0 && text[len - 1] != '\n')
		len--;
	return len;
}

void
read_sound_units(sound_units *units)
{
	sndstat_fd fd;
	char *text;

	units->count = 0;
	if (fd.get() < 0 || (text = (char *)malloc(SNDSTAT_LIMIT)) == NULL)
		return;
	parse_sound_units(text, read_sndstat(fd.get(), text), units);
	free(text);
}
