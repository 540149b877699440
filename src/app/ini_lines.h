#ifndef TONVALE_APP_INI_LINES_H
#define TONVALE_APP_INI_LINES_H

#include <stdio.h>

// The installed inih decides its own line length, continuation lines and
// byte-order mark handling. The file's rules are otherwise: 999-byte pieces,
// no continuation lines, no byte-order mark. The line reader below makes the
// parser follow them whatever its build options and release.

struct line_reader {
	FILE *file;
	bool started;
	int error; // errno of a failed read, or 0
};

// An ini_reader over reader->file. The first line handed over is always
// empty, so that the parser never sees a byte-order mark on its first line;
// every line starts without white space, so that none reads as a
// continuation. Every line ends in a line feed and is shorter than num - 1
// bytes: a line that fills the parser's buffer without a line feed counts
// as cut, and some releases then throw away the lines after it. A num below
// 5 cannot hold a section line, and nothing is read.
char *read_line(char *str, int num, void *stream);

#endif
