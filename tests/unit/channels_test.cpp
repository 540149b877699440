// The registry of the channels the device offers.
#include <gtest/gtest.h>

#include "app/state.h"
#include "test_support.h"
#include "mixer/channels.h"
#include "mixer/levels.h"
#include "mixer/device.h"

namespace {

// Names and indexes in the order the registry walks them.
std::vector<std::pair<std::string, int>>
walk()
{
	std::vector<std::pair<std::string, int>> entries;

	for (mixer_channel *e = channels; e != NULL;
	     e = (mixer_channel *)e->hh.next)
		entries.push_back({ e->name, e->index });
	return entries;
}

class registry : public testing::Test {
protected:
	void SetUp() override
	{
		set_settings_device("/dev/mixer");
		clear_channels();
	}

	void TearDown() override { clear_channels(); }

	simulated_kernel kernel;
};

TEST_F(registry, DenseIndexesInDeviceOrder)
{
	kernel.set("node /dev/mixer\nchannel line 1 1\nchannel vol 1 1\n"
		   "channel pcm 1 1\n");
	build_channels();
	EXPECT_EQ(walk(),
	    (std::vector<std::pair<std::string, int>>{ { "vol", 0 },
		{ "pcm", 1 }, { "line", 2 } }));
	EXPECT_EQ(find_channel("pcm"), 1);
	EXPECT_EQ(find_channel("mic"), -1);
	EXPECT_EQ(find_channel("PCM"), -1);
}

TEST_F(registry, FailedChannelLeftOutWithoutGap)
{
	kernel.set("node /dev/mixer\nchannel vol 1 1\nchannel pcm 1 1\n"
		   "channel line 1 1\nchannel mic 1 1\nfail READ pcm EIO\n");
	testing::internal::CaptureStderr();
	build_channels();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    std::string(progname()) + ": MIXER_READ: Input/output error\n");
	EXPECT_EQ(walk(),
	    (std::vector<std::pair<std::string, int>>{ { "vol", 0 },
		{ "line", 1 }, { "mic", 2 } }));
	EXPECT_EQ(find_channel("pcm"), -1);
}

// A read that meets the busy race runs the filling again from the start,
// so a channel read before it is never registered twice; a filling that
// loses every attempt registers nothing, and says so once.
TEST_F(registry, RaceInTheWalkRegistersNothingTwice)
{
	const std::string four = "node /dev/mixer\nchannel vol 1 1\n"
				 "channel pcm 1 1\nchannel line 1 1\n"
				 "channel cd 1 1\n";

	// The device has answered once, as after start-up.
	kernel.set(four);
	read_level("vol");
	clear_channels();
	kernel.set(four + "fail READ line EBADF\n");
	testing::internal::CaptureStderr();
	build_channels();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    std::string(progname()) + ": MIXER_READ: Bad file descriptor\n");
	EXPECT_EQ(walk(), (std::vector<std::pair<std::string, int>>{}));
	EXPECT_EQ(find_channel("vol"), -1);
}

TEST_F(registry, NoChannelsStillOpensAndCloses)
{
	kernel.set("node /dev/mixer\n");
	build_channels();
	EXPECT_EQ(channels, nullptr);
	EXPECT_EQ(find_channel("vol"), -1);
	EXPECT_EQ(kernel.calls(),
	    (std::vector<std::string>{ "open /dev/mixer = N",
		"ioctl /dev/mixer DEVMASK = 0x00000000",
		"ioctl /dev/mixer RECMASK = 0x00000000",
		"ioctl /dev/mixer RECSRC = 0x00000000",
		"close /dev/mixer N" }));
}

TEST_F(registry, EmptyRegistryFindsNothing)
{
	EXPECT_EQ(find_channel("vol"), -1);
	clear_channels();
	EXPECT_EQ(channels, nullptr);
}

TEST_F(registry, RebuildStartsAgainAtZero)
{
	kernel.set("node /dev/mixer\nchannel vol 1 1\nchannel pcm 1 1\n");
	build_channels();
	kernel.set("node /dev/mixer\nchannel pcm 1 1\nchannel cd 1 1\n");
	clear_channels();
	EXPECT_EQ(find_channel("vol"), -1);
	build_channels();
	EXPECT_EQ(walk(),
	    (std::vector<std::pair<std::string, int>>{ { "pcm", 0 },
		{ "cd", 1 } }));
}

TEST_F(registry, AllTwentyFiveChannels)
{
	std::string state = "node /dev/mixer\n";
	for (const char *name : channel_names)
		state += std::string("channel ") + name + " 1 1\n";
	kernel.set(state);
	build_channels();
	ASSERT_EQ(walk().size(), 25u);
	EXPECT_EQ(walk().back(),
	    (std::pair<std::string, int>{ "monitor", 24 }));
	EXPECT_EQ(find_channel("monitor"), 24);
}

} // namespace
