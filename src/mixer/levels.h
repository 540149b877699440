#ifndef TONVALE_MIXER_LEVELS_H
#define TONVALE_MIXER_LEVELS_H

// The named channel's level, 0 when the device lacks the channel, or -1
// when its read fails.
int try_read_level(const char *name);

// The same, with 0 for a failed read too.
inline int
read_level(const char *name)
{
	int level = try_read_level(name);

	return level == -1 ? 0 : level;
}

void write_level(const char *name, int level);

// Hands each present channel's name and level to visit, in device order,
// from one opening of the device; a channel whose read fails is reported
// and skipped. The device is closed again before the first visit.
void read_levels(void (*visit)(const char *name, int level));

#endif
