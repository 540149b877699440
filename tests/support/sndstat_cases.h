// Texts of /dev/sndstat, as DragonFly's and FreeBSD's kernels write them
// and as they should never be, with the units that can play in each: the
// parser's table and the Output menu's.
#ifndef TONVALE_TESTS_SNDSTAT_CASES_H
#define TONVALE_TESTS_SNDSTAT_CASES_H

#include <iosfwd>
#include <string>
#include <vector>

struct sndstat_case {
	const char *name;
	std::string text;
	std::vector<std::string> labels;
};

extern const std::vector<sndstat_case> sndstat_cases;

// A failing case is named by its name, not by its bytes.
void PrintTo(const sndstat_case &c, std::ostream *out);

#endif
