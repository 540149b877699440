#include "ui/volume.h"

#include <string.h>

#include "app/state.h"
#include "mixer/levels.h"
#include "ui/widgets.h"

// The word of vol, both sides, that a mute set to 0, or -1.
static int mute_word = -1;

// Every write that the user asks for: under the lock, and with the poll
// told of the level that vol or pcm then has.
static void
write_for_user(void (*write)(const char *, int), const char *name, int value,
    int level)
{
	pthread_mutex_lock(&mixer_lock);
	write(name, value);
	pthread_mutex_unlock(&mixer_lock);
	if (strcmp(name, "vol") == 0) {
		cur_vol = level;
		vol_changed = 1;
	} else if (strcmp(name, "pcm") == 0) {
		cur_pcm = level;
		pcm_changed = 1;
	}
}

void
set_level(const char *name, int level)
{
	write_for_user(write_level, name, level, level);
}

void
on_vol_changed(GtkRange *range, gpointer)
{
	set_level("vol", (int)gtk_range_get_value(range));
}

void
on_pcm_changed(GtkRange *range, gpointer)
{
	set_level("pcm", (int)gtk_range_get_value(range));
}

// Blocked: what the poll read is shown, never written back, so that a
// balance or a level above 100 set elsewhere stays as it is.
void
show_levels(int vol, int pcm)
{
	show_on_slider(vol_slider, G_CALLBACK(on_vol_changed), vol);
	show_on_slider(pcm_slider, G_CALLBACK(on_pcm_changed), pcm);
}

// A move from the level on the device to one that is the same writes
// nothing. The slider follows at once, without a second write.
static void
move_volume(int level, int to)
{
	to = CLAMP(to, 0, 100);
	if (to == level)
		return;
	set_level("vol", to);
	show_on_slider(vol_slider, G_CALLBACK(on_vol_changed), to);
}

// A failed read moves nothing: a step from 0 would write a level the user
// never had. Above 100 the step starts from the slider's end.
void
step_volume(int direction)
{
	int level = try_read_level("vol");

	if (level == -1)
		return;
	level = MIN(level, 100);
	move_volume(level, level + 5 * direction);
}

// The OSS mixer has no mute switch: a mute remembers the word, both sides,
// and sets 0; unmuting writes the word back as it was. Unmuting happens
// only while vol still reads 0; a level that another program set meanwhile
// is muted in turn.
void
toggle_mute()
{
	int word = try_read_word("vol");
	int level;

	if (word == -1)
		return;
	level = MIN(word_level(word), 100);
	if (mute_word != -1 && level == 0) {
		if (mute_word != word) {
			write_for_user(write_word, "vol", mute_word,
			    word_level(mute_word));
			show_on_slider(vol_slider, G_CALLBACK(on_vol_changed),
			    MIN(word_level(mute_word), 100));
		}
		mute_word = -1;
	} else {
		mute_word = word;
		move_volume(level, 0);
	}
}

void
forget_mute()
{
	mute_word = -1;
}
