#ifndef TONVALE_MIXER_LEVELS_H
#define TONVALE_MIXER_LEVELS_H

int read_level(const char *name);
void write_level(const char *name, int level);

#endif
