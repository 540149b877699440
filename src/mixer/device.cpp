#include "mixer/device.h"

#include <sys/ioctl.h>

#include <err.h>
#include <libgen.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "app/mixer_state.h"

const char *const channel_names[SOUND_MIXER_NRDEVICES] = SOUND_DEVICE_NAMES;

// A last component "mixerN" with N of 2 or more selects /dev/mixer(N-1),
// whatever directory it names; every other path is opened as configured.
void
resolve_mixer_path(const char *configured, char path[MIXER_PATH_SIZE])
{
	char scratch[MIXER_PATH_SIZE];
	char *base, *end;
	long n;
	int32_t unit;

	snprintf(path, MIXER_PATH_SIZE, "%s", configured);
	// POSIX basename may write into its argument.
	snprintf(scratch, sizeof scratch, "%s", configured);
	if ((base = strdup(basename(scratch))) == NULL)
		err(1, "strdup()");
	if (strncmp(base, "mixer", 5) == 0 && base[5] != '\0') {
		n = strtol(base + 5, &end, 10);
		// N - 1 is taken as a 32-bit int: wrap it without overflow.
		unit = (int32_t)(uint32_t)((unsigned long)n - 1);
		if (unit >= 1 && *end == '\0')
			snprintf(path, MIXER_PATH_SIZE, "/dev/mixer%d",
			    (int)unit);
	}
	free(base);
}

// The record masks are read only to fail early on a node that is no mixer.
static const struct {
	unsigned long request;
	const char *name;
	int mixer_masks::*mask;
} mask_requests[] = {
	{ SOUND_MIXER_READ_DEVMASK, "SOUND_MIXER_READ_DEVMASK",
	    &mixer_masks::devmask },
	{ SOUND_MIXER_READ_RECMASK, "SOUND_MIXER_READ_RECMASK",
	    &mixer_masks::recmask },
	{ SOUND_MIXER_READ_RECSRC, "SOUND_MIXER_READ_RECSRC",
	    &mixer_masks::recsrc },
};

bool
mixer_open(const mixer_fd &device, mixer_masks *masks)
{
	for (const auto &mask : mask_requests) {
		if (device.request(mask.request, &(masks->*mask.mask),
			mask.name) != -1)
			continue;
		if (device.lost() == nullptr)
			end_for_device(configured_mixer_path(), mask.name);
		return false;
	}
	return true;
}

static void (*device_exit_hook)(const mixer_problem &problem);

void
set_device_exit_hook(void (*hook)(const mixer_problem &problem))
{
	device_exit_hook = hook;
}

// A hook that meets the device again, say from a timer that runs while it
// waits for the user, ends the process at once.
void
end_for_device(const char *path, const char *request)
{
	static bool ending;
	mixer_problem problem;

	problem.request = request;
	problem.error = errno;
	if (request != nullptr)
		warn("%s", request);
	else
		warn("%s", path);
	if (device_exit_hook != nullptr && !ending) {
		ending = true;
		snprintf(problem.path, sizeof problem.path, "%s", path);
		device_exit_hook(problem);
	}
	exit(1);
}

// EBADF is DragonFly's busy flag, cleared by another opener just now: the
// node is a mixer all the same.
bool
check_mixer(const char *configured, mixer_problem *problem)
{
	int fd, value;

	resolve_mixer_path(configured, problem->path);
	problem->request = nullptr;
	if ((fd = open(problem->path, O_RDWR)) == -1) {
		problem->error = errno;
		return false;
	}
	for (const auto &mask : mask_requests)
		if (ioctl(fd, mask.request, &value) == -1 && errno != EBADF) {
			problem->request = mask.name;
			problem->error = errno;
			close(fd);
			return false;
		}
	close(fd);
	return true;
}

// 2, 4 and 8 ms: long enough for another program's open and close to pass,
// short enough that a lost operation holds up the main loop by 14 ms at
// most.
void
pause_after_race(int attempt)
{
	struct timespec pause = { 0, (1L << attempt) * 1000000L };

	nanosleep(&pause, NULL);
}

// Whether any operation has had its answer yet, and whether a run of lost
// operations has been reported.
static bool answered_once, lost_reported;

void
report_lost_operation(const char *request)
{
	errno = EBADF;
	if (!answered_once)
		end_for_device(configured_mixer_path(), request);
	if (!lost_reported)
		warn("%s", request);
	lost_reported = true;
}

void
note_answered_operation()
{
	answered_once = true;
	lost_reported = false;
}

// The poll opens the device twice a second, so the node that settings.device
// resolves to is kept until the configured path changes; a path saved in the
// Settings window still takes effect at the next operation.
static char resolved_path[MIXER_PATH_SIZE];
static unsigned resolved_for;

const char *
configured_mixer_path()
{
	if (resolved_for != device_changes) {
		resolve_mixer_path(configured_device(), resolved_path);
		resolved_for = device_changes;
	}
	return resolved_path;
}

bool
read_present_levels(channel_levels *levels)
{
	bool answered = run_on_mixer(
	    [levels](const mixer_fd &fd, const mixer_masks &masks) {
		    levels->count = 0;
		    walk_channels(fd, masks, [levels](int channel, int word) {
			    levels->at[levels->count].channel = channel;
			    levels->at[levels->count].level = word_level(word);
			    levels->count++;
			    return false;
		    });
	    });

	if (!answered)
		levels->count = 0;
	return answered;
}
