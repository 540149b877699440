// Whether a mixer device can be used, and what the program does before it
// ends for one that cannot.
#ifndef TONVALE_MIXER_DEVICE_CHECK_H
#define TONVALE_MIXER_DEVICE_CHECK_H

enum { MIXER_PATH_SIZE = 1024 };

// Why a device cannot be used: the node that was to be opened, the mask
// request it refused (null when the open failed), and the error.
struct mixer_problem {
	char path[MIXER_PATH_SIZE];
	const char *request;
	int error;
};

// Opens the node that a configured device path resolves to, as every
// operation would, and reads its masks; true when it is a mixer. Nothing
// is reported.
bool check_mixer(const char *configured, mixer_problem *problem);

// Called once, when the process is about to end because the configured
// device cannot be used; the message is on standard error by then, and
// the process ends with status 1 when the hook returns.
void set_device_exit_hook(void (*hook)(const mixer_problem &problem));

#endif
