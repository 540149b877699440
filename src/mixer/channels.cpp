#include "mixer/channels.h"

#include <err.h>
#include <stdlib.h>

#include "app/mixer_state.h"
#include "app/text.h"
#include "mixer/device.h"

// A channel that fails its level read is left out, and the next one takes
// the index it would have had.
void
build_channels()
{
	channel_levels present;
	mixer_channel *entry;

	read_present_levels(&present);
	for (int i = 0; i < present.count; i++) {
		if ((entry = (mixer_channel *)calloc(1, sizeof *entry)) == NULL)
			err(1, "calloc()");
		copy_text(entry->name, sizeof entry->name,
		    channel_names[present.at[i].channel]);
		entry->index = i;
		HASH_ADD_STR(channels, name, entry);
	}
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
