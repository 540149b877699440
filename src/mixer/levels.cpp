#include "mixer/levels.h"

#include <err.h>
#include <string.h>

#include "mixer/device.h"

static int
find_present_channel(const mixer_masks &masks, const char *name)
{
	for (int i = 0; i < SOUND_MIXER_NRDEVICES; i++)
		if (channel_present(masks, i) &&
		    strcmp(channel_names[i], name) == 0)
			return i;
	return -1;
}

// Every present channel up to the named one is read, so a channel that
// fails its read is reported on every call that passes it. A walk that
// never reached the name failed its read only if the device offers it.
int
try_read_level(const char *name)
{
	int level = -1;

	run_on_mixer([&](const mixer_fd &fd, const mixer_masks &masks) {
		walk_channels(fd, masks, [&](int channel, int word) {
			if (strcmp(channel_names[channel], name) != 0)
				return false;
			level = word_level(word);
			return true;
		});
		if (level == -1 && find_present_channel(masks, name) == -1)
			level = 0;
	});
	return level;
}

// Every level is read before the first visit: a visit may write a level,
// and so open and close the device, and on DragonFly that close would clear
// the busy flag under a descriptor still open.
void
read_levels(void (*visit)(const char *name, int level))
{
	channel_levels present;

	read_present_levels(&present);
	for (int i = 0; i < present.count; i++)
		visit(channel_names[present.at[i].channel],
		    present.at[i].level);
}

// The current word is read first although nothing uses it; a failure of that
// read is reported and the write is made all the same.
static void
write_word(const mixer_fd &fd, const mixer_masks &masks, const char *name,
    int level)
{
	int channel, word;

	if ((channel = find_present_channel(masks, name)) == -1) {
		warnx("unknown device: %s", name);
		return;
	}
	if (read_word(fd, channel, &word) == -1)
		warn("MIXER_READ");
	word = level_word(level);
	if (fd.request(MIXER_WRITE(channel), &word) == -1)
		warn("WRITE_MIXER");
}

void
write_level(const char *name, int level)
{
	run_on_mixer([&](const mixer_fd &fd, const mixer_masks &masks) {
		write_word(fd, masks, name, level);
	});
}
