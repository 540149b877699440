#ifndef TONVALE_APP_TEXT_H
#define TONVALE_APP_TEXT_H

#include <string.h>

// Copies src into the size-byte field dst, or refuses (returns false and
// leaves dst alone) when src and its terminator do not fit: a cut path or
// font name would quietly name something else.
inline bool
copy_text(char *dst, size_t size, const char *src)
{
	size_t len = strlen(src);

	if (len >= size)
		return false;
	memcpy(dst, src, len + 1);
	return true;
}

#endif
