#ifndef TONVALE_APP_INI_LINES_H
#define TONVALE_APP_INI_LINES_H

#include <stdio.h>

// The installed inih decides its own line length, continuation lines and
// byte-order mark handling. The file's rules are otherwise: 999-byte pieces,
// no continuation lines, no byte-order mark. The line reader below makes the
// parser follow them whatever its build options.

struct line_reader {
	FILE *file;
	bool started;
};

// An ini_reader over reader->file. The first line handed over is always
// empty, so that the parser never sees a byte-order mark on its first line;
// every line starts without white space, so that none reads as a
// continuation.
char *read_line(char *str, int num, void *stream);

#endif
