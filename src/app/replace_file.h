#ifndef TONVALE_APP_REPLACE_FILE_H
#define TONVALE_APP_REPLACE_FILE_H

#include <stddef.h>

// Puts text into the file at path as opening it for writing would allow,
// and where it can, in one step: a temporary file under a name of its own
// beside it, synced, then renamed over it, so that the old file stays whole
// on any failure and two Saves at once leave one whole text or the other.
//
// A symbolic link stays and its target is written; a link that the
// kernel's rule for sticky directories forbids fails with EACCES. A file
// that may not be opened for writing is left alone and the open's error
// returned. Written in place instead of replaced: a device, FIFO or
// socket, which a rename would turn into a plain file; a file with more
// than one name, so that all of them see the text; and a file whose
// directory takes no temporary file, or whose group, ACL or extended
// attributes the replacement could not keep. A replacement keeps the old
// file's mode, group and, where the user may give it, owner. Once the
// file is replaced, a directory that cannot be synced is warned about and
// the call succeeds.
// Returns 0, or -1 with errno set.
int replace_file(const char *path, const char *text, size_t len);

#endif
