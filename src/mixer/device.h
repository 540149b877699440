// What every operation on the OSS mixer shares: the channel names, the rule
// that turns the configured path into the node to open, opening with the
// three mask reads, and the level encoding. Private to src/mixer: the rest
// of the program goes through levels.h, channels.h and default_unit.h.
#ifndef TONVALE_MIXER_DEVICE_H
#define TONVALE_MIXER_DEVICE_H

#include <sys/ioctl.h>
#include <sys/soundcard.h>

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "mixer/levels.h"

enum { MIXER_PATH_SIZE = 1024 };

extern const char *const channel_names[SOUND_MIXER_NRDEVICES];

struct mixer_masks {
	int devmask;
	int recmask;
	int recsrc;
};

// DragonFly's mixer keeps one busy flag for all its openers, not a count:
// an open sets it, any process's close clears it, and until the next open
// every request on a descriptor still open fails with EBADF. So EBADF on a
// descriptor an operation has just opened means that another program closed
// the device in between; the operation is then run again on a fresh
// descriptor. FreeBSD counts its openers and Linux has no flag.
enum { MIXER_ATTEMPTS = 4 };

struct mixer_race {};

// Opens the node and owns the descriptor for the length of one attempt at
// an operation, so that every way out of it closes the descriptor. Opened
// read-write even for reads, so that every operation opens the node alike;
// a node that cannot be opened ends the process.
class mixer_fd {
public:
	mixer_fd(const char *path, bool last_attempt)
	    : fd_(open(path, O_RDWR)), last_(last_attempt)
	{
		if (fd_ == -1)
			err(1, "%s", path);
	}
	~mixer_fd() { close(fd_); }
	mixer_fd(const mixer_fd &) = delete;
	mixer_fd &operator=(const mixer_fd &) = delete;

	// An ioctl that meets the race throws mixer_race, unless this is the
	// last attempt: then EBADF fails the request like any other error.
	int request(unsigned long request, int *arg) const
	{
		int rc = ioctl(fd_, request, arg);

		if (rc == -1 && errno == EBADF && !last_)
			throw mixer_race();
		return rc;
	}

private:
	int fd_;
	bool last_;
};

void resolve_mixer_path(const char *configured, char path[MIXER_PATH_SIZE]);

// The rest of opening a node: its three masks, read on the descriptor just
// opened; a mask that cannot be read ends the process.
void mixer_open(const mixer_fd &fd, mixer_masks *masks);

// The node that settings.device resolves to.
const char *configured_mixer_path();

// Runs op(fd, masks) on the configured device, opened for it and closed
// after it, once more on a fresh descriptor each time a request meets the
// race, up to MIXER_ATTEMPTS in all. An op may run several times, so it
// only reads and writes the device and fills what it is given to fill.
template <typename Op>
void
run_on_mixer(Op op)
{
	for (int attempt = 1;; attempt++) {
		try {
			mixer_fd fd(configured_mixer_path(),
			    attempt == MIXER_ATTEMPTS);
			mixer_masks masks;

			mixer_open(fd, &masks);
			op(fd, masks);
			return;
		} catch (const mixer_race &) {
		}
	}
}

inline bool
channel_present(const mixer_masks &masks, int channel)
{
	return (masks.devmask & (1 << channel)) != 0;
}

inline int
read_word(const mixer_fd &fd, int channel, int *word)
{
	return fd.request(MIXER_READ(channel), word);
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

inline int
level_word(int level)
{
	return level | level << 8;
}

// The word for level on the left side, with the right side in the ratio
// that the word user (or -1, none known) has: rounded, at most 100. A level
// of 0 silences both sides, and a user word whose left side is 0 gives no
// ratio, so both sides take the level.
inline int
balanced_word(int level, int user)
{
	int left = user & 0x7f, right = user >> 8 & 0x7f;

	if (user == -1 || left == 0 || level == 0)
		return level_word(level);
	right = (level * right + left / 2) / left;
	return level | (right < 100 ? right : 100) << 8;
}

// The present channels that answered a level read, in device order, read
// from one opening of the device; a channel whose read fails is reported
// and left out.
struct channel_levels {
	int count;
	struct {
		int channel;
		int level;
	} at[SOUND_MIXER_NRDEVICES];
};

void read_present_levels(channel_levels *levels);

#endif
