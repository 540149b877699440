#include "mixer/levels.h"

#include <sys/ioctl.h>

#include <err.h>
#include <string.h>

#include "mixer/device.h"

// Every present channel up to the named one is read, so a channel that
// fails its read is reported on every call that passes it.
int
read_level(const char *name)
{
	mixer_masks masks;
	mixer_fd fd = open_configured_mixer(&masks);
	int level = 0;

	walk_channels(fd, masks, [&](int channel, int word) {
		if (strcmp(channel_names[channel], name) != 0)
			return false;
		level = word_level(word);
		return true;
	});
	return level;
}

void
read_levels(void (*visit)(const char *name, int level))
{
	mixer_masks masks;
	mixer_fd fd = open_configured_mixer(&masks);

	walk_channels(fd, masks, [&](int channel, int word) {
		visit(channel_names[channel], word_level(word));
		return false;
	});
}

static int
find_present_channel(const mixer_masks &masks, const char *name)
{
	for (int i = 0; i < SOUND_MIXER_NRDEVICES; i++)
		if (channel_present(masks, i) &&
		    strcmp(channel_names[i], name) == 0)
			return i;
	return -1;
}

// The current word is read first although nothing uses it; a failure of that
// read is reported and the write is made all the same.
void
write_level(const char *name, int level)
{
	mixer_masks masks;
	mixer_fd fd = open_configured_mixer(&masks);
	int channel, word;

	if ((channel = find_present_channel(masks, name)) == -1) {
		warnx("unknown device: %s", name);
		return;
	}
	if (read_word(fd, channel, &word) == -1)
		warn("MIXER_READ");
	word = level_word(level);
	if (ioctl(fd.get(), MIXER_WRITE(channel), &word) == -1)
		warn("WRITE_MIXER");
}
