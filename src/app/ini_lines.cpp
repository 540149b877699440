#include "app/ini_lines.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/state.h"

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

// The separator of a name/value line: the first "=" before an inline
// comment, or else the first ":" before it. Anything else where neither
// is found.
static char *
find_separator(char *line)
{
	char *end = find_chars_or_comment(line, "=");

	return *end == '=' ? end : find_chars_or_comment(line, ":");
}

static bool
is_separator(char c)
{
	return c == '=' || c == ':';
}

// A ":" before the "=" belongs to the name, which then matches no key; the
// parser would split the line at the ":" instead.
static bool
name_has_colon(char *line)
{
	char *sep;

	if (*line == '[' || *line == ';' || *line == '#')
		return false;
	sep = find_separator(line);
	return *sep == '=' && memchr(line, ':', (size_t)(sep - line)) != NULL;
}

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

// A section line too long for the parser, as one of at most room bytes:
// the same section, or the empty one, under which no key is known, when
// the name is too long to be one of ours or the line too long to be said.
// Without a "]" it is a bad line, which leaves the section as it is.
static void
shorten_section(char *line, char *out, size_t room)
{
	char *end = find_chars_or_comment(line + 1, "]");
	size_t len;

	if (*end != ']') {
		*out = '\0';
		return;
	}
	*end = '\0';
	len = strlen(line + 1);
	if (len > LONGEST_NAME || len + 2 > room)
		snprintf(out, room + 1, "[]");
	else
		snprintf(out, room + 1, "[%s]", line + 1);
}

// A name/value line too long for the parser, as one of at most room bytes
// that sets the same key to the same effect, or as nothing. A name too long
// to be a key gives nothing rather than a cut name, which the parser would
// strip of its trailing blanks and might then take for a key.
static void
shorten_pair(char *line, char *out, size_t room)
{
	char *sep = find_separator(line), *value;
	char stand_in[16 + LONGEST_TEXT];

	*out = '\0';
	if (!is_separator(*sep))
		return;
	*sep = '\0';
	strip_trailing_space(line);
	if (strlen(line) > LONGEST_NAME)
		return;
	value = sep + 1;
	*find_chars_or_comment(value, NULL) = '\0';
	value = skip_space(value);
	strip_trailing_space(value);
	if (strlen(value) > LONGEST_TEXT + 1) {
		long_value_stand_in(value, stand_in);
		value = stand_in;
	}
	if (strlen(line) + 1 + strlen(value) <= room)
		snprintf(out, room + 1, "%s=%s", line, value);
}

// Rewrites a line longer than room bytes into one the parser can take
// whole. Where even that does not fit, the line sets nothing: a key is
// lost then, never moved to another section or made up.
static void
shorten_line(char *line, char *out, size_t room)
{
	if (*line == '[')
		shorten_section(line, out, room);
	else if (*line == ';' || *line == '#')
		*out = '\0';
	else
		shorten_pair(line, out, room);
}

char *
read_line(char *str, int num, void *stream)
{
	line_reader *reader = (line_reader *)stream;
	char piece[1000], shortened[sizeof piece], *line;
	size_t room;

	if (num < 5)
		return NULL;
	// The text, its line feed and the terminator, with a byte to spare.
	room = (size_t)num - 3;
	if (!reader->started) {
		reader->started = true;
		return strcpy(str, "\n");
	}
	if (fgets(piece, sizeof piece, reader->file) == NULL) {
		if (ferror(reader->file))
			reader->error = errno;
		return NULL;
	}
	line = skip_space(piece);
	strip_trailing_space(line);
	if (name_has_colon(line))
		*line = '\0';
	if (strlen(line) > room) {
		shorten_line(line, shortened, room);
		line = shortened;
	}
	snprintf(str, (size_t)num, "%s\n", line);
	return str;
}
