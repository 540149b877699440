#ifndef TONVALE_MIXER_LEVELS_H
#define TONVALE_MIXER_LEVELS_H

// A level word holds the left level in bits 0 to 7 and the right one in
// bits 8 to 15. The level of a channel is its left byte without bit 7.
inline int
word_level(int word)
{
	return word & 0x7f;
}

// The named channel's level word, 0 when the device lacks the channel, or
// -1 when its read fails.
int try_read_word(const char *name);

// The named channel's level, 0 when the device lacks the channel, or -1
// when its read fails.
inline int
try_read_level(const char *name)
{
	int word = try_read_word(name);

	return word == -1 ? -1 : word_level(word);
}

// The same, with 0 for a failed read too.
inline int
read_level(const char *name)
{
	int level = try_read_level(name);

	return level == -1 ? 0 : level;
}

// Writes level to the left side; the right side keeps the ratio to the
// left that the user gave it, as in the last word on the device that this
// program did not write itself, read just before the write.
void write_level(const char *name, int level);

// Writes a word as it stands, both sides: a muted level coming back.
void write_word(const char *name, int word);

// Forgets every word written and read before a write, as at start-up.
void forget_sides();

// Hands each present channel's name and level to visit, in device order,
// from one opening of the device; a channel whose read fails is reported
// and skipped. The device is closed again before the first visit.
void read_levels(void (*visit)(const char *name, int level));

#endif
