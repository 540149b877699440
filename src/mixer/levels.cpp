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
try_read_word(const char *name)
{
	int found = -1;
	bool answered = run_on_mixer(
	    [&](const mixer_fd &fd, const mixer_masks &masks) {
		    found = -1;
		    walk_channels(fd, masks, [&](int channel, int word) {
			    if (strcmp(channel_names[channel], name) != 0)
				    return false;
			    found = word;
			    return true;
		    });
		    if (found == -1 && fd.lost() == nullptr &&
			find_present_channel(masks, name) == -1)
			    found = 0;
	    });

	return answered ? found : -1;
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

// What this program knows of each channel's two sides: the last word it
// wrote, and the last word it read that it had not written, which holds
// the balance that the user set, here or with another program.
struct channel_sides {
	bool wrote, seen;
	int own, user;
};

static channel_sides sides[SOUND_MIXER_NRDEVICES];

static void
take_in(channel_sides *known, int word)
{
	if (known->wrote && word == known->own)
		return;
	known->user = word;
	known->seen = true;
}

// The word that makes a write: from the word read just before it, which
// may have come from another program since this one last wrote.
using word_maker = int (*)(const channel_sides &known, int value);

static int
level_on_both_sides(const channel_sides &known, int level)
{
	return balanced_word(level, known.seen ? known.user : -1);
}

static int
word_as_given(const channel_sides &, int word)
{
	return word;
}

// A failure of the read before the write is reported, and the write is made
// all the same, from what was known before. The read and the write are made
// on one descriptor, so that nothing comes between them.
static void
write_channel(const mixer_fd &fd, const mixer_masks &masks, const char *name,
    word_maker make, int value)
{
	int channel, word;
	channel_sides *known;

	if ((channel = find_present_channel(masks, name)) == -1) {
		warnx("unknown device: %s", name);
		return;
	}
	known = &sides[channel];
	if (read_word(fd, channel, &word) != -1)
		take_in(known, word);
	else if (fd.lost())
		return;
	else
		warn("MIXER_READ");
	word = make(*known, value);
	if (fd.request(MIXER_WRITE(channel), &word, "WRITE_MIXER") == -1) {
		if (fd.lost() == nullptr)
			warn("WRITE_MIXER");
		return;
	}
	known->own = word;
	known->wrote = true;
}

void
write_level(const char *name, int level)
{
	run_on_mixer([&](const mixer_fd &fd, const mixer_masks &masks) {
		write_channel(fd, masks, name, level_on_both_sides, level);
	});
}

void
write_word(const char *name, int word)
{
	run_on_mixer([&](const mixer_fd &fd, const mixer_masks &masks) {
		write_channel(fd, masks, name, word_as_given, word);
	});
}

void
forget_sides()
{
	for (auto &known : sides)
		known = channel_sides{};
}
