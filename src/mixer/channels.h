// The registry of the channels the device offers, in device order, each
// with a dense index counted from 0. It owns its entries.
#ifndef TONVALE_MIXER_CHANNELS_H
#define TONVALE_MIXER_CHANNELS_H

#include <uthash.h>

struct mixer_channel {
	char name[32];
	int index;
	UT_hash_handle hh;
};

void build_channels();
int find_channel(const char *name);
void clear_channels();

#endif
