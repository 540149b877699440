// The sound units that the kernel lists in /dev/sndstat, as DragonFly and
// FreeBSD write it: a line "Installed devices:", then a line a unit, e.g.
// "pcm0: <Realtek ALC892 (Analog)> (play/rec) default".
#ifndef TONVALE_MIXER_SOUND_UNITS_H
#define TONVALE_MIXER_SOUND_UNITS_H

#include <stddef.h>

// The kernel's descriptions are short; a longer one is no unit of its list.
enum { DESCRIPTION_LIMIT = 128 };

struct sound_unit {
	int unit; // the N of "pcmN", a value of hw.snd.default_unit
	// "pcm0: Realtek ALC892 (Analog)"
	char label[sizeof "pcm999999999: " + DESCRIPTION_LIMIT];
};

// More units than a menu can show are left out.
enum { SOUND_UNITS_MAX = 64 };

struct sound_units {
	int count;
	sound_unit at[SOUND_UNITS_MAX];
};

// At most this much of /dev/sndstat is read.
constexpr size_t SNDSTAT_LIMIT = 64 * 1024;

// The units of text that can play, in the order listed. Lines that are no
// unit of the kernel's list, or that cannot be one, are skipped.
void parse_sound_units(const char *text, size_t len, sound_units *units);

// The units of /dev/sndstat that can play; none when it cannot be read.
// Reads at most SNDSTAT_LIMIT bytes and never waits for more.
void read_sound_units(sound_units *units);

#endif
