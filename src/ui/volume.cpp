#include "ui/volume.h"

#include <string.h>

#include "app/state.h"
#include "mixer/levels.h"

// The level of vol that a mute set to 0, or -1.
static int mute_level = -1;

void
set_level(const char *name, int level)
{
	pthread_mutex_lock(&mixer_lock);
	write_level(name, level);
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
on_vol_changed(GtkRange *range, gpointer)
{
	set_level("vol", (int)gtk_range_get_value(range));
}

void
on_pcm_changed(GtkRange *range, gpointer)
{
	set_level("pcm", (int)gtk_range_get_value(range));
}

// The program's own move of a slider: its handler is held back, so that
// nothing is written for it.
static void
show_level(GtkWidget *slider, void (*handler)(GtkRange *, gpointer), int level)
{
	g_signal_handlers_block_by_func(slider, (gpointer)handler, NULL);
	gtk_range_set_value(GTK_RANGE(slider), level);
	g_signal_handlers_unblock_by_func(slider, (gpointer)handler, NULL);
}

// Not blocked: a slider that moves writes its level back once, the left
// level on both sides, and may set cur_vol or cur_pcm again.
void
show_levels(int vol, int pcm)
{
	gtk_range_set_value(GTK_RANGE(vol_slider), vol);
	gtk_range_set_value(GTK_RANGE(pcm_slider), pcm);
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
	show_level(vol_slider, on_vol_changed, to);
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

// The OSS mixer has no mute switch: a mute remembers the level and sets 0.
// Unmuting restores it only while vol still reads 0; a level that another
// program set meanwhile is muted in turn.
void
toggle_mute()
{
	int level = try_read_level("vol");

	if (level == -1)
		return;
	level = MIN(level, 100);
	if (mute_level != -1 && level == 0) {
		move_volume(level, mute_level);
		mute_level = -1;
	} else {
		mute_level = level;
		move_volume(level, 0);
	}
}

void
forget_mute()
{
	mute_level = -1;
}
