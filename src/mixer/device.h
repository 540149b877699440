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

#include "mixer/device_check.h"
#include "mixer/levels.h"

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
// the device in between: the attempt is lost, and the operation runs again
// on a fresh descriptor after a short pause. FreeBSD counts its openers and
// Linux has no flag.
enum { MIXER_ATTEMPTS = 4 };

// Ends the process for a device that cannot be used, with the message of
// err(3): path, or request when the node refused it, and the error in
// errno.
[[noreturn]] void end_for_device(const char *path, const char *request);

// Opens the node and owns the descriptor for the length of one attempt at
// an operation, so that every way out of it closes the descriptor. Opened
// read-write even for reads, so that every operation opens the node alike;
// a node that cannot be opened ends the process.
class mixer_fd {
public:
	explicit mixer_fd(const char *path) : fd_(open(path, O_RDWR))
	{
		if (fd_ == -1)
			end_for_device(path, nullptr);
	}
	~mixer_fd() { close(fd_); }
	mixer_fd(const mixer_fd &) = delete;
	mixer_fd &operator=(const mixer_fd &) = delete;

	// A request that meets the race fails and marks the attempt as lost,
	// under the name given; the operation then stops at once, reporting
	// nothing.
	int request(unsigned long request, int *arg, const char *name) const
	{
		int rc = ioctl(fd_, request, arg);

		if (rc == -1 && errno == EBADF && lost_ == nullptr)
			lost_ = name;
		return rc;
	}

	// The name of the request that lost the attempt, or null.
	const char *lost() const { return lost_; }

private:
	int fd_;
	mutable const char *lost_ = nullptr;
};

void resolve_mixer_path(const char *configured, char path[MIXER_PATH_SIZE]);

// The rest of opening a node: its three masks, read on the descriptor just
// opened. A mask that cannot be read ends the process, unless the attempt
// was lost to the race (false).
bool mixer_open(const mixer_fd &fd, mixer_masks *masks);

// The node that settings.device resolves to.
const char *configured_mixer_path();

// After a lost attempt: a pause that grows with each attempt.
void pause_after_race(int attempt);

// What an operation that lost every attempt does: before the program has
// once had an answer from the device, it ends as a failed request does;
// afterwards it warns once for a run of such operations, and only that
// operation fails. An operation that gets its answer ends the run.
void report_lost_operation(const char *request);
void note_answered_operation();

// Runs op(fd, masks) on the configured device, opened for it and closed
// after it, once more on a fresh descriptor each time a request meets the
// race, up to MIXER_ATTEMPTS in all; false when every attempt was lost. An
// op may run several times, so it only reads and writes the device and
// fills what it is given to fill, and it stops when fd.lost() is set.
template <typename Op>
bool
run_on_mixer(Op op)
{
	const char *lost = nullptr;

	for (int attempt = 1; attempt <= MIXER_ATTEMPTS; attempt++) {
		if (attempt > 1)
			pause_after_race(attempt - 1);
		mixer_fd fd(configured_mixer_path());
		mixer_masks masks;

		if (mixer_open(fd, &masks))
			op(fd, masks);
		if ((lost = fd.lost()) == nullptr) {
			note_answered_operation();
			return true;
		}
	}
	report_lost_operation(lost);
	return false;
}

inline bool
channel_present(const mixer_masks &masks, int channel)
{
	return (masks.devmask & (1 << channel)) != 0;
}

inline int
read_word(const mixer_fd &fd, int channel, int *word)
{
	return fd.request(MIXER_READ(channel), word, "MIXER_READ");
}

// Walks the present channels in device order and hands each one's level
// word to visit(channel, word); a channel whose read fails is reported and
// skipped. The walk ends early when visit returns true, or when the
// attempt is lost.
template <typename Visit>
void
walk_channels(const mixer_fd &fd, const mixer_masks &masks, Visit visit)
{
	int word;

	for (int i = 0; i < SOUND_MIXER_NRDEVICES; i++) {
		if (!channel_present(masks, i))
			continue;
		if (read_word(fd, i, &word) == -1) {
			if (fd.lost())
				return;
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

// False when every attempt was lost: levels then holds none.
bool read_present_levels(channel_levels *levels);

#endif
