#include "mixer/channels.h"

#include <err.h>
#include <stdlib.h>

#include "app/state.h"
#include "app/text.h"
#include "mixer/device.h"

// A channel that fails its level read is left out, and the next one takes
// the index it would have had.
void
build_channels()
{
	mixer_masks masks;
	mixer_fd fd = open_configured_mixer(&masks);
	int count = 0;

	walk_channels(fd, masks, [&](int channel, int) {
		mixer_channel *entry;

		if ((entry = (mixer_channel *)calloc(1, sizeof *entry)) == NULL)
			err(1, "calloc()");
		copy_text(entry->name, sizeof entry->name,
		    channel_names[channel]);
		entry->index = count++;
		HASH_ADD_STR(channels, name, entry);
		return false;
	});
}

int
find_channel(const char *name)
{
	mixer_channel *entry;

	if (channels == NULL)
		return -1;
	HASH_FIND_STR(channels, name, entry);
	return entry != NULL ? entry->index : -1;
}

void
clear_channels()
{
	mixer_channel *entry, *next;

	HASH_ITER(hh, channels, entry, next) {
		HASH_DEL(channels, entry);
		free(entry);
	}
}
