// Stands in for BSD's <sys/sysctl.h> in a test build on Linux: with it on
// the include path, default_unit.cpp takes its BSD side and calls
// sysctlbyname as it does on DragonFly, bound to the simulated kernel's.
#ifndef TONVALE_TESTS_BSD_SYS_SYSCTL_H
#define TONVALE_TESTS_BSD_SYS_SYSCTL_H

#include <stddef.h>

extern "C" int sysctlbyname(const char *, void *, size_t *, const void *,
    size_t);

#endif
