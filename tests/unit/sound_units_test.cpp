// The sound units read from /dev/sndstat.
#include <gtest/gtest.h>

#include "mixer/sound_units.h"
#include "sndstat_cases.h"
#include "test_support.h"

namespace {

class sound_units : public testing::TestWithParam<sndstat_case> {
protected:
	// The labels read, each checked against the unit it names.
	std::vector<std::string> labels()
	{
		std::vector<std::string> all;
		::sound_units units;

		read_sound_units(&units);
		for (int i = 0; i < units.count; i++) {
			const std::string label = units.at[i].label;
			EXPECT_EQ(label.rfind("pcm" +
					  std::to_string(units.at[i].unit) +
					  ": ",
				      0),
			    0u)
			    << label;
			all.push_back(label);
		}
		return all;
	}

	scratch_dir dir;
	simulated_kernel kernel;
};

TEST_P(sound_units, ReadOnceAndClosed)
{
	write_file(dir / "sndstat", GetParam().text);
	kernel.set("sndstat-file " + dir / "sndstat" + "\n");
	EXPECT_EQ(labels(), GetParam().labels);
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "open /dev/sndstat = N",
		"close /dev/sndstat N" }));
}

INSTANTIATE_TEST_SUITE_P(, sound_units, testing::ValuesIn(sndstat_cases),
    case_name());

// Where the file cannot be opened there are no units: Linux has none, and
// DragonFly's lets one process at a time open it.
TEST_F(sound_units, NoneWithoutTheFile)
{
	for (const char *state : { "", "sndstat-fail EBUSY\n" }) {
		kernel.set(state);
		EXPECT_EQ(labels(), std::vector<std::string>{}) << state;
		EXPECT_EQ(kernel.calls().size(), 1u) << state;
	}
}

// The text of the simulated kernel's own units, in FreeBSD's format.
TEST_F(sound_units, FromTheSimulatedUnits)
{
	kernel.set("unit 1\nnode /dev/mixer0\npcm play/rec Realtek ALC892 "
		   "(Analog)\nnode /dev/mixer1\npcm play NVIDIA (0x00a0) "
		   "(HDMI/DP 8ch)\nnode /dev/mixer2\npcm rec Mic\n");
	EXPECT_EQ(labels(),
	    (std::vector<std::string>{ "pcm0: Realtek ALC892 (Analog)",
		"pcm1: NVIDIA (0x00a0) (HDMI/DP 8ch)" }));
}

} // namespace
