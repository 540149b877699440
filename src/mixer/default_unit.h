// The system's default sound unit, the kernel variable hw.snd.default_unit.
// Both calls return 0, or -1 with errno set; neither reports anything.
#ifndef TONVALE_MIXER_DEFAULT_UNIT_H
#define TONVALE_MIXER_DEFAULT_UNIT_H

int read_default_unit();
int set_default_unit(int unit);

#endif
