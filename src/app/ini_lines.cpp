#include "app/ini_lines.h"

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

char *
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
