#ifndef TONVALE_APP_REPLACE_FILE_H
#define TONVALE_APP_REPLACE_FILE_H

#include <stddef.h>

// Replaces the file at path with text in one step: a temporary file beside
// it, synced, then renamed over it, so that the old file stays whole on any
// failure. A symbolic link stays and its target is replaced, with the
// target's mode. Returns 0, or -1 with errno set.
int replace_file(const char *path, const char *text, size_t len);

#endif
