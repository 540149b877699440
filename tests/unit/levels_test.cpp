// Reading and writing one channel's level, as the device sees it.
#include <gtest/gtest.h>

#include "app/state.h"
#include "test_support.h"
#include "mixer/levels.h"

namespace {

const std::vector<std::string> opening = {
	"open /dev/mixer = N",
	"ioctl /dev/mixer DEVMASK = 0x00000051",
	"ioctl /dev/mixer RECMASK = 0x00000000",
	"ioctl /dev/mixer RECSRC = 0x00000000",
};

// vol, pcm and line: channels 0, 4 and 6.
const std::string three_channels = "node /dev/mixer\nchannel vol 75 75\n"
				   "channel pcm 40 60\nchannel line 228 0\n";

std::vector<std::string>
transcript(std::vector<std::string> middle)
{
	std::vector<std::string> all = opening;

	all.insert(all.end(), middle.begin(), middle.end());
	all.push_back("close /dev/mixer N");
	return all;
}

class levels : public testing::Test {
protected:
	void SetUp() override
	{
		set_settings_device("/dev/mixer");
		forget_sides();
	}

	std::string warning(const std::string &text) const
	{
		return std::string(progname()) + ": " + text + "\n";
	}

	simulated_kernel kernel;
};

// The level read, or the level written.
struct level_case {
	const char *name;
	std::string extra_state;
	const char *channel;
	int level;
	std::vector<std::string> calls;
	std::string warning; // without the program name
};

const level_case read_cases[] = {
	{ "BothSides75", "", "vol", 75,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b" }, "" },
	{ "LeftLevelOnly", "", "pcm", 40,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer READ(pcm) = 0x00003c28" },
	    "" },
	{ "Bit7Dropped", "", "line", 100,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer READ(pcm) = 0x00003c28",
		"ioctl /dev/mixer READ(line) = 0x000000e4" },
	    "" },
	{ "NotOfferedReadsAllAndGivesZero", "", "mic", 0,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer READ(pcm) = 0x00003c28",
		"ioctl /dev/mixer READ(line) = 0x000000e4" },
	    "" },
	{ "OtherCaseIsNotOffered", "", "VOL", 0,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer READ(pcm) = 0x00003c28",
		"ioctl /dev/mixer READ(line) = 0x000000e4" },
	    "" },
	{ "NamedChannelFailsWalkGoesOn", "fail READ pcm EIO\n", "pcm", 0,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer READ(pcm) = -1 EIO",
		"ioctl /dev/mixer READ(line) = 0x000000e4" },
	    "MIXER_READ: Input/output error" },
	{ "EarlierChannelFails", "fail READ vol EIO\n", "pcm", 40,
	    { "ioctl /dev/mixer READ(vol) = -1 EIO",
		"ioctl /dev/mixer READ(pcm) = 0x00003c28" },
	    "MIXER_READ: Input/output error" },
};

class read_levels : public levels,
		    public testing::WithParamInterface<level_case> {};

TEST_P(read_levels, Reads)
{
	const level_case &c = GetParam();

	kernel.set(three_channels + c.extra_state);
	testing::internal::CaptureStderr();
	EXPECT_EQ(read_level(c.channel), c.level);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    c.warning.empty() ? "" : warning(c.warning));
	EXPECT_EQ(kernel.calls(), transcript(c.calls));
}

INSTANTIATE_TEST_SUITE_P(, read_levels, testing::ValuesIn(read_cases),
    case_name());

// The poll's read tells a failed read (-1) from a level of 0.
struct tried_case {
	const char *name;
	std::string extra_state;
	const char *channel;
	int level;
};

const tried_case tried_cases[] = {
	{ "Level", "", "pcm", 40 },
	{ "LevelZero", "channel mic 0 0\n", "mic", 0 },
	{ "NotOfferedIsZero", "", "mic", 0 },
	{ "NamedChannelFails", "fail READ pcm EIO\n", "pcm", -1 },
	{ "EarlierChannelFails", "fail READ vol EIO\n", "pcm", 40 },
};

class tried_levels : public levels,
		     public testing::WithParamInterface<tried_case> {};

TEST_P(tried_levels, TellFailureFromZero)
{
	const tried_case &c = GetParam();

	kernel.set(three_channels + c.extra_state);
	testing::internal::CaptureStderr();
	EXPECT_EQ(try_read_level(c.channel), c.level);
	testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(, tried_levels, testing::ValuesIn(tried_cases),
    case_name());

const level_case write_cases[] = {
	{ "BothSidesAfterOneRead", "", "pcm", 20,
	    { "ioctl /dev/mixer READ(pcm) = 0x00003c28",
		"ioctl /dev/mixer WRITE(pcm) 0x00001e14 = 0" },
	    "" },
	{ "LevelZero", "", "vol", 0,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer WRITE(vol) 0x00000000 = 0" },
	    "" },
	{ "Level100", "", "vol", 100,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer WRITE(vol) 0x00006464 = 0" },
	    "" },
	{ "RightAtZeroStaysAtZero", "", "line", 50,
	    { "ioctl /dev/mixer READ(line) = 0x000000e4",
		"ioctl /dev/mixer WRITE(line) 0x00000032 = 0" },
	    "" },
	{ "NotOfferedWritesNothing", "", "mic", 40, {}, "unknown device: mic" },
	{ "UnknownNameWritesNothing", "", "Vol", 40, {},
	    "unknown device: Vol" },
	{ "FailedReadStillWrites", "fail READ pcm EIO\n", "pcm", 40,
	    { "ioctl /dev/mixer READ(pcm) = -1 EIO",
		"ioctl /dev/mixer WRITE(pcm) 0x00002828 = 0" },
	    "MIXER_READ: Input/output error" },
	{ "FailedWriteWarns", "fail WRITE vol EBUSY\n", "vol", 40,
	    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
		"ioctl /dev/mixer WRITE(vol) 0x00002828 = -1 EBUSY" },
	    "WRITE_MIXER: Device or resource busy" },
};

class write_levels : public levels,
		     public testing::WithParamInterface<level_case> {};

TEST_P(write_levels, Writes)
{
	const level_case &c = GetParam();

	kernel.set(three_channels + c.extra_state);
	testing::internal::CaptureStderr();
	write_level(c.channel, c.level);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    c.warning.empty() ? "" : warning(c.warning));
	EXPECT_EQ(kernel.calls(), transcript(c.calls));
}

INSTANTIATE_TEST_SUITE_P(, write_levels, testing::ValuesIn(write_cases),
    case_name());

// A user's moves of vol, from the sides another program left it at: the
// left side takes each level, the right side keeps the ratio of the word
// that this program did not write itself.
struct balance_case {
	const char *name;
	std::string sides;
	std::vector<int> levels;
	std::vector<std::string> words;
};

const balance_case balance_cases[] = {
	{ "EqualSidesStayEqual", "60 60", { 40 }, { "0x00002828" } },
	{ "RightKeepsItsRatio", "80 60", { 40 }, { "0x00001e28" } },
	{ "RightRoundedToTheNearest", "80 60", { 50 }, { "0x00002632" } },
	{ "RightCappedAt100", "40 60", { 80 }, { "0x00006450" } },
	{ "MoveToZeroSilencesBoth", "80 60", { 0 }, { "0x00000000" } },
	{ "LeftAtZeroGivesBothTheLevel", "0 50", { 30 }, { "0x00001e1e" } },
	{ "LeftAbove100", "120 90", { 100 }, { "0x00004b64" } },
	{ "DragDownToZeroAndBackKeepsTheBalance", "80 60", { 10, 1, 0, 80 },
	    { "0x0000080a", "0x00000101", "0x00000000", "0x00003c50" } },
};

class balanced_writes : public levels,
			public testing::WithParamInterface<balance_case> {};

// The words written to vol since the kernel's log was last cleared.
std::vector<std::string>
vol_words(const simulated_kernel &kernel)
{
	std::vector<std::string> words;

	for (const auto &call : kernel.calls())
		if (call.find("WRITE(vol)") != std::string::npos)
			words.push_back(call.substr(call.find("0x"), 10));
	return words;
}

TEST_P(balanced_writes, KeepTheRatio)
{
	const balance_case &c = GetParam();

	kernel.set("node /dev/mixer\nchannel vol " + c.sides + "\n");
	for (int level : c.levels)
		write_level("vol", level);
	EXPECT_EQ(vol_words(kernel), c.words);
}

INSTANTIATE_TEST_SUITE_P(, balanced_writes, testing::ValuesIn(balance_cases),
    case_name());

// Another program's sides are taken in at the next write; a word as it
// stands is written whole.
TEST_F(levels, OutsideBalanceTakenInAtOnce)
{
	kernel.set("node /dev/mixer\nchannel vol 80 60\n");
	write_level("vol", 40);
	kernel.set("node /dev/mixer\nchannel vol 50 100\n");
	write_level("vol", 25);
	write_word("vol", 0x3c50);
	write_level("vol", 40);
	EXPECT_EQ(vol_words(kernel),
	    (std::vector<std::string>{ "0x00003219", "0x00003c50",
		"0x00005028" }));
}

TEST_F(levels, WriteLands)
{
	kernel.set(three_channels);
	write_level("pcm", 33);
	EXPECT_EQ(read_level("pcm"), 33);
}

TEST_F(levels, FailedWriteTriesAgainNextTime)
{
	kernel.set(three_channels + "fail WRITE vol EIO\n");
	testing::internal::CaptureStderr();
	write_level("vol", 10);
	write_level("vol", 20);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    warning("WRITE_MIXER: Input/output error") +
		warning("WRITE_MIXER: Input/output error"));
}

// EBADF on a descriptor just opened is DragonFly's busy flag, cleared by
// another opener's close: the operation starts again on a fresh descriptor,
// silently, four attempts in all; the last fails as any request does.
const std::vector<std::string> raced_opening = {
	"open /dev/mixer = N",
	"ioctl /dev/mixer DEVMASK = -1 EBADF",
	"close /dev/mixer N",
};

// The flag is cleared right after the next open only.
const std::string next_open_races = "busy-flag 0\nbusy-drop 2\nbusy-opens 1\n";

std::vector<std::string>
attempts(std::vector<std::vector<std::string>> each)
{
	std::vector<std::string> all;

	for (const auto &calls : each)
		all.insert(all.end(), calls.begin(), calls.end());
	return all;
}

struct race_case {
	const char *name;
	std::string extra_state;
	bool write;
	const char *channel;
	int level; // read, or written
	std::vector<std::string> calls;
	std::string warning;
};

const std::vector<std::string> pcm_races = transcript(
    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
	"ioctl /dev/mixer READ(pcm) = -1 EBADF" });
const std::vector<std::string> vol_write_races = transcript(
    { "ioctl /dev/mixer READ(vol) = 0x00004b4b",
	"ioctl /dev/mixer WRITE(vol) 0x00002828 = -1 EBADF" });

const race_case race_cases[] = {
	{ "ReadAfterOneRace", next_open_races, false, "vol", 75,
	    attempts({ raced_opening,
		transcript({ "ioctl /dev/mixer READ(vol) = 0x00004b4b" }) }),
	    "" },
	{ "WriteAfterOneRace", next_open_races, true, "pcm", 40,
	    attempts({ raced_opening,
		transcript({ "ioctl /dev/mixer READ(pcm) = 0x00003c28",
		    "ioctl /dev/mixer WRITE(pcm) 0x00003c28 = 0" }) }),
	    "" },
	// Every attempt lost: that one operation fails, a read as a failed
	// read does, with one warning and no more requests.
	{ "ReadRacingEveryAttemptWarnsOnce", "fail READ pcm EBADF\n", false,
	    "pcm", 0, attempts({ pcm_races, pcm_races, pcm_races, pcm_races }),
	    "MIXER_READ: Bad file descriptor" },
	{ "WriteRacingEveryAttemptWarnsOnce", "fail WRITE vol EBADF\n", true,
	    "vol", 40,
	    attempts({ vol_write_races, vol_write_races, vol_write_races,
		vol_write_races }),
	    "WRITE_MIXER: Bad file descriptor" },
};

class raced_levels : public levels,
		     public testing::WithParamInterface<race_case> {};

TEST_P(raced_levels, RunAgain)
{
	const race_case &c = GetParam();

	// An answered read ends any run of lost operations before this one.
	kernel.set(three_channels);
	read_level("vol");
	kernel.set(three_channels + c.extra_state);
	testing::internal::CaptureStderr();
	if (c.write)
		write_level(c.channel, c.level);
	else
		EXPECT_EQ(read_level(c.channel), c.level);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    c.warning.empty() ? "" : warning(c.warning));
	EXPECT_EQ(kernel.calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(, raced_levels, testing::ValuesIn(race_cases),
    case_name());

// Operations that lose every attempt in a row warn once; one that has its
// answer ends the run, and the next lost one warns again.
TEST_F(levels, RunOfLostOperationsWarnsOnce)
{
	kernel.set(three_channels);
	read_level("vol");
	kernel.set(three_channels + "busy-flag 0\nbusy-drop 1\n");
	testing::internal::CaptureStderr();
	EXPECT_EQ(try_read_level("vol"), -1);
	write_level("vol", 10);
	EXPECT_EQ(try_read_level("pcm"), -1);
	kernel.set(three_channels);
	EXPECT_EQ(read_level("vol"), 75);
	kernel.set(three_channels + "busy-flag 0\nbusy-drop 1\n");
	EXPECT_EQ(try_read_level("vol"), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	    warning("SOUND_MIXER_READ_DEVMASK: Bad file descriptor") +
		warning("SOUND_MIXER_READ_DEVMASK: Bad file descriptor"));
}

// The node cannot be opened, or is no mixer: nothing can go on.
struct fatal_case {
	const char *name;
	std::string state;
	const char *device;
	std::string message;
	std::vector<std::string> calls;
};

const fatal_case fatal_cases[] = {
	{ "MissingNode", "", "/dev/mixer",
	    "/dev/mixer: No such file or directory",
	    { "open /dev/mixer = -1 ENOENT" } },
	{ "EmptyPath", "", "", ": No such file or directory", {} },
	{ "NotAMixer", "node /dev/dsp\nfail DEVMASK ENOTTY\n", "/dev/dsp",
	    "SOUND_MIXER_READ_DEVMASK: Inappropriate ioctl for device",
	    { "open /dev/dsp = N", "ioctl /dev/dsp DEVMASK = -1 ENOTTY" } },
	{ "RecmaskRefused", "node /dev/mixer\nfail RECMASK EINVAL\n",
	    "/dev/mixer", "SOUND_MIXER_READ_RECMASK: Invalid argument",
	    { "open /dev/mixer = N", "ioctl /dev/mixer DEVMASK = 0x00000000",
		"ioctl /dev/mixer RECMASK = -1 EINVAL" } },
	{ "RecsrcRefused", "node /dev/mixer\nfail RECSRC ENXIO\n", "/dev/mixer",
	    "SOUND_MIXER_READ_RECSRC: No such device or address",
	    { "open /dev/mixer = N", "ioctl /dev/mixer DEVMASK = 0x00000000",
		"ioctl /dev/mixer RECMASK = 0x00000000",
		"ioctl /dev/mixer RECSRC = -1 ENXIO" } },
	{ "RefusedOpen", "node /dev/mixer\nfail open EACCES\n", "/dev/mixer",
	    "/dev/mixer: Permission denied",
	    { "open /dev/mixer = -1 EACCES" } },
	// Before any operation had its answer: four attempts, and the last
	// one's message, with its descriptor closed. No endless retry.
	{ "BusyFlagClearedAtEveryOpen",
	    "node /dev/mixer\nbusy-flag 0\nbusy-drop 1\n", "/dev/mixer",
	    "SOUND_MIXER_READ_DEVMASK: Bad file descriptor",
	    attempts({ raced_opening, raced_opening, raced_opening,
		raced_opening }) },
};

class fatal_levels_DeathTest : public levels,
			       public testing::WithParamInterface<fatal_case> {
};

TEST_P(fatal_levels_DeathTest, EndsWithStatus1)
{
	const fatal_case &c = GetParam();

	kernel.set(c.state);
	set_settings_device(c.device);
	EXPECT_EXIT(read_level("vol"), testing::ExitedWithCode(1),
	    testing::Eq(warning(c.message)));
	EXPECT_EQ(kernel.calls(), c.calls);
	EXPECT_EXIT(write_level("vol", 1), testing::ExitedWithCode(1),
	    testing::Eq(warning(c.message)));
}

INSTANTIATE_TEST_SUITE_P(, fatal_levels_DeathTest,
    testing::ValuesIn(fatal_cases), case_name());

} // namespace
