// The part of the process-wide state that the mixer layer shares, kept
// apart from the rest so that the mixer layer builds without GTK. Declared
// here, defined with the rest in state.cpp.
#ifndef TONVALE_APP_MIXER_STATE_H
#define TONVALE_APP_MIXER_STATE_H

#include <stddef.h>

struct mixer_channel;

// settings.device: the configured mixer device path, read by every device
// operation.
const char *configured_device();

// The one way to change settings.device: a path that does not fit is
// refused (false) and the old one stays. Each change is counted in
// device_changes, which tells the mixer layer to resolve the path again.
bool set_settings_device(const char *device);
extern unsigned device_changes;

// Last value returned by hw.snd.default_unit, and its length word:
// src/mixer/default_unit.cpp.
extern int default_unit;
extern size_t unit_len;

// The channel registry: src/mixer/channels.cpp.
extern mixer_channel *channels;

#endif
