#include "mixer/default_unit.h"

#include <errno.h>
#include <stddef.h>

#if __has_include(<sys/sysctl.h>)
#include <sys/types.h>
#include <sys/sysctl.h>
#else
// glibc has no sysctlbyname; a library loaded at run time may supply one.
extern "C" int sysctlbyname(const char *, void *, size_t *, const void *,
    size_t) __attribute__((weak));
#endif

#include "app/mixer_state.h"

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
