// Which node a configured device path opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state.h"
#include "test_support.h"
#include "mixer/device.h"
#include "mixer/levels.h"

namespace {

struct path_case {
	const char *name;
	const char *configured;
	const char *opened;
};

const path_case path_cases[] = {
	{ "Default", "/dev/mixer", "/dev/mixer" },
	{ "Mixer0AsConfigured", "/dev/mixer0", "/dev/mixer0" },
	{ "Mixer1AsConfigured", "/dev/mixer1", "/dev/mixer1" },
	{ "Mixer2OpensMixer1", "/dev/mixer2", "/dev/mixer1" },
	{ "Mixer10OpensMixer9", "/dev/mixer10", "/dev/mixer9" },
	{ "Mixer02OpensMixer1", "/dev/mixer02", "/dev/mixer1" },
	{ "OtherDirectoryOpensDev", "/snd/mixer3", "/dev/mixer2" },
	{ "RelativePathOpensDev", "mixer3", "/dev/mixer2" },
	{ "TrailingSlashIsDropped", "/dev/mixer2/", "/dev/mixer1" },
	{ "LeadingBlankAndSignAccepted", "/dev/mixer +3", "/dev/mixer2" },
	{ "TrailingTextAsConfigured", "/dev/mixer2x", "/dev/mixer2x" },
	{ "NegativeAsConfigured", "/dev/mixer-3", "/dev/mixer-3" },
	{ "CapitalAsConfigured", "/dev/Mixer2", "/dev/Mixer2" },
	{ "NoNumberAsConfigured", "/dev/mixer ", "/dev/mixer " },
	{ "OtherNodeAsConfigured", "/dev/dsp", "/dev/dsp" },
	{ "EmptyAsConfigured", "", "" },
	// N - 1 is a 32-bit int: 2^32 + 1 wraps to 1, 2^31 to a negative.
	{ "WrapsToOne", "/dev/mixer4294967298", "/dev/mixer1" },
	{ "WrapsNegative", "/dev/mixer2147483649", "/dev/mixer2147483649" },
	{ "BeyondLongAsConfigured", "/dev/mixer99999999999999999999",
	    "/dev/mixer99999999999999999999" },
};

class mixer_path : public testing::TestWithParam<path_case> {};

TEST_P(mixer_path, Resolves)
{
	char path[MIXER_PATH_SIZE];

	resolve_mixer_path(GetParam().configured, path);
	EXPECT_STREQ(path, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(, mixer_path, testing::ValuesIn(path_cases),
    case_name());

TEST(mixer_path_device, ReadAndWriteReachTheResolvedNode)
{
	simulated_kernel kernel;

	kernel.set("node /dev/mixer1\nchannel vol 20 20\n");
	set_settings_device("/dev/mixer2");
	EXPECT_EQ(read_level("vol"), 20);
	write_level("vol", 30);
	int opens = 0;
	for (const auto &call : kernel.calls())
		if (call.rfind("open ", 0) == 0) {
			EXPECT_EQ(call, "open /dev/mixer1 = N");
			opens++;
		}
	EXPECT_EQ(opens, 2);
	EXPECT_EQ(kernel.calls().back(), "close /dev/mixer1 N");
}

// The node is resolved once per configured path: each new path reaches the
// next operation, and a path too long for the field changes nothing.
TEST(mixer_path_device, EachNewPathReachesTheNextOperation)
{
	simulated_kernel kernel;
	const std::string too_long = "/dev/" + std::string(50, 'x');

	kernel.set("node /dev/mixer\nchannel vol 10 10\n"
		   "node /dev/mixer1\nchannel vol 20 20\n");
	std::vector<int> levels;
	for (const char *device : { "/dev/mixer", "/dev/mixer2", "/dev/mixer2",
		 too_long.c_str(), "/dev/mixer" }) {
		set_settings_device(device);
		levels.push_back(read_level("vol"));
	}
	EXPECT_EQ(levels, (std::vector<int>{ 10, 20, 20, 20, 10 }));
	EXPECT_STREQ(settings.device, "/dev/mixer");
}

} // namespace
