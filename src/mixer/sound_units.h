// The sound units that the kernel lists in /dev/sndstat, as DragonFly and
// FreeBSD write it: a line "Installed devices:", then a line a unit, e.g.
// "pcm0: <Realtek ALC892 (Analog)> (play/rec) default".
#ifndef TONVALE_MIXER_SOUND_UNITS_H
#define TONVALE_MIXER_SOUND_UNITS_H

#include <stddef.h>

#include <string>
#include <vector>

struct sound_unit {
	int unit;	   // the N of "pcmN", a value of hw.snd.default_unit
	std::string label; // "pcm0: Realtek ALC892 (Analog)"
};

// At most this much of /dev/sndstat is read.
constexpr size_t SNDSTAT_LIMIT = 64 * 1024;

// The units of text that can play, in the order listed. Lines that are no
// unit of the kernel's list, or that cannot be one, are skipped.
std::vector<sound_unit> parse_sound_units(const char *text, size_t len);

// The units of /dev/sndstat that can play; none when it cannot be read.
// Reads at most SNDSTAT_LIMIT bytes and never waits for more.
std::vector<sound_unit> read_sound_units();

#endif
