#ifndef TONVALE_MIXER_LEVELS_H
#define TONVALE_MIXER_LEVELS_H

int read_level(const char *name);
void write_level(const char *name, int level);

// Hands each present channel's name and level to visit, in device order,
// from one opening of the device; a channel whose read fails is reported
// and skipped.
void read_levels(void (*visit)(const char *name, int level));

#endif
