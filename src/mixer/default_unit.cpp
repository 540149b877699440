#include "mixer/default_unit.h"

#include <errno.h>
#include <stdio.h>

#if __has_include(<sys/sysctl.h>)
#include <sys/types.h>
#include <sys/sysctl.h>
#else
// glibc has no sysctlbyname; a library loaded at run time may supply one.
extern "C" int sysctlbyname(const char *, void *, size_t *, const void *,
    size_t) __attribute__((weak));
#endif

#include "app/state.h"
#include "ui/error_dialog.h"

static int
call_default_unit(const int *unit)
{
#if !__has_include(<sys/sysctl.h>)
	if (!sysctlbyname) {
		errno = ENOENT;
		return -1;
	}
#endif
	return sysctlbyname("hw.snd.default_unit", &default_unit, &unit_len,
	    unit, unit != NULL ? sizeof *unit : 0);
}

int
read_default_unit()
{
	return call_default_unit(NULL);
}

// On success default_unit holds the unit in force before the write.
int
set_default_unit(int unit)
{
	return call_default_unit(&unit);
}

void
show_unit_error(GtkWindow *parent)
{
	gchar *text = g_strdup_printf("Sysctl hw.snd.default_unit: %s",
	    g_strerror(errno));

	run_error_dialog(parent, text);
	g_free(text);
}

void
report_unit_write_error(GtkWindow *parent)
{
	// perror may change errno when standard error is not writable, as in
	// a desktop session, and the dialog names the same error.
	int saved = errno;

	perror("Sysctl hw.snd.default_unit");
	errno = saved;
	show_unit_error(parent);
}
