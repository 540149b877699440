// What every operation on the OSS mixer shares: the channel names, the rule
// that turns the configured path into the node to open, opening with the
// three mask reads, and the level encoding. Private to src/mixer: the rest
// of the program goes through levels.h, channels.h and default_unit.h.
#ifndef TONVALE_MIXER_DEVICE_H
#define TONVALE_MIXER_DEVICE_H

#include <sys/ioctl.h>
#include <sys/soundcard.h>

#include <err.h>
#include <unistd.h>

enum { MIXER_PATH_SIZE = 1024 };

extern const char *const channel_names[SOUND_MIXER_NRDEVICES];

struct mixer_masks {
	int devmask;
	int recmask;
	int recsrc;
};

// Owns one open mixer descriptor for the length of one operation, so that
// every way out of the operation closes it.
class mixer_fd {
public:
	explicit mixer_fd(int fd) : fd_(fd) {}
	~mixer_fd() { close(fd_); }
	mixer_fd(const mixer_fd &) = delete;
	mixer_fd &operator=(const mixer_fd &) = delete;
	int get() const { return fd_; }

private:
	int fd_;
};

void resolve_mixer_path(const char *configured, char path[MIXER_PATH_SIZE]);
int mixer_open(const char *path, mixer_masks *masks);

// Resolves settings.device and opens it; ends the process on failure.
mixer_fd open_configured_mixer(mixer_masks *masks);

inline bool
channel_present(const mixer_masks &masks, int channel)
{
	return (masks.devmask & (1 << channel)) != 0;
}

inline int
read_word(const mixer_fd &fd, int channel, int *word)
{
	return ioctl(fd.get(), MIXER_READ(channel), word);
}

// Walks the present channels in device order and hands each one's level
// word to visit(channel, word); a channel whose read fails is reported and
// skipped. The walk ends early when visit returns true.
template <typename Visit>
void
walk_channels(const mixer_fd &fd, const mixer_masks &masks, Visit visit)
{
	int word;

	for (int i = 0; i < SOUND_MIXER_NRDEVICES; i++) {
		if (!channel_present(masks, i))
			continue;
		if (read_word(fd, i, &word) == -1) {
			warn("MIXER_READ");
			continue;
		}
		if (visit(i, word))
			return;
	}
}

// A level is the left byte without bit 7; a level is written to both sides.
inline int
word_level(int word)
{
	return word & 0x7f;
}

inline int
level_word(int level)
{
	return level | level << 8;
}

#endif
