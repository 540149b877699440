// The settings file as the program reads and writes it, against the inih
// library installed on this machine.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <dirent.h>
#include <pwd.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "app/settings_file.h"
#include "app/text.h"
#include "test_support.h"

namespace {

std::string with(const std::map<std::string, std::string> &changes);

std::string
dump_settings()
{
	char text[512];

	snprintf(text, sizeof text,
	    "device=%s font=%s phonehead=%d out=%d phoneviasysctl=%d "
	    "color=%u,%u,%u,%u",
	    settings.device, settings.font, settings.phonehead, settings.out,
	    settings.phoneviasysctl, (unsigned)settings.color.pixel,
	    settings.color.red, settings.color.green, settings.color.blue);
	return text;
}


const std::string defaults = with({});

// Starts every test from a clean record and a home of its own.
class settings_file : public testing::Test {
protected:
	void
	SetUp() override
	{
		settings = settings_record{};
		setenv("HOME", home.path().c_str(), 1);
		compose_rcfile();
	}

	std::string rcfile() const { return home / ".tonvalerc"; }

	std::string
	load(const std::string &text)
	{
		write_file(rcfile(), text);
		load_settings();
		return dump_settings();
	}

	scratch_dir home;
};

struct file_case {
	const char *name;
	std::string text;
	std::string expected;
};

// The dump of the defaults with the fields named in changes replaced.
std::string
with(const std::map<std::string, std::string> &changes)
{
	static const char *const fields[][2] = {
		{ "device", "/dev/mixer" },
		{ "font", "Sans 8" },
		{ "phonehead", "0" },
		{ "out", "0" },
		{ "phoneviasysctl", "0" },
		{ "color", "0,65535,65535,65535" },
	};
	std::string dump;

	for (const auto &field : fields) {
		auto change = changes.find(field[0]);
		dump += std::string(dump.empty() ? "" : " ") + field[0] + "=" +
		    (change != changes.end() ? change->second : field[1]);
	}
	return dump;
}

const std::string long_piece(999, 'a');

const file_case file_cases[] = {
	{ "EmptyFile", "", defaults },
	{ "FileAsSaveWritesIt",
	    "[general]\ndevice = /dev/mixer2\n\n[mixer]\nphonehead = 3\n"
	    "phoneviasysctl = 1\nout = 4\n\n[window]\npixel = 7\nred = 1\n"
	    "green = 2\nblue = 3\nfont = Serif 10\n",
	    "device=/dev/mixer2 font=Serif 10 phonehead=3 out=4 "
	    "phoneviasysctl=1 color=7,1,2,3" },
	{ "EmptyTextsTakeDefaultsEmptyRedIsZero",
	    "[general]\ndevice =\n[window]\nfont =\nred =\n",
	    with({ { "color", "0,0,65535,65535" } }) },
	{ "PhoneviasysctlTwoIsKept", "[mixer]\nphoneviasysctl = 2\n",
	    with({ { "phoneviasysctl", "2" } }) },
	{ "MinusOneFillsAllBits", "[window]\nred = -1\npixel = -1\n",
	    with({ { "color", "4294967295,65535,65535,65535" } }) },
	{ "ColourKeepsLowSixteenBits", "[window]\nred = 65537\ngreen = 70000\n",
	    with({ { "color", "0,1,4464,65535" } }) },
	{ "BeyondIntClampsBeforeCutting",
	    "[window]\nred = 99999999999\npixel = -99999999999\n",
	    with({ { "color", "2147483648,65535,65535,65535" } }) },
	{ "NumbersConvertLikeAtoi",
	    "[mixer]\nphonehead = 0x10\nout = 12abc\nphoneviasysctl = +1\n",
	    with({ { "out", "12" }, { "phoneviasysctl", "1" } }) },
	{ "InlineCommentCutsValue",
	    "[window]\nfont = Sans 9 ; the small one\n", with({ { "font", "Sans 9" } }) },
	{ "SemicolonWithoutSpaceStays", "[window]\nfont = Sans;9\n",
	    with({ { "font", "Sans;9" } }) },
	{ "ValueStartingWithSemicolonStays", "[window]\nfont =;9\n",
	    with({ { "font", ";9" } }) },
	{ "SemicolonAfterSpaceIsComment", "[window]\nfont = ;9\n", defaults },
	{ "HashInsideValueStays", "[general]\ndevice = /dev/mixer#2\n",
	    with({ { "device", "/dev/mixer#2" } }) },
	{ "ColonSeparator", "[general]\ndevice: /dev/mixer3\n",
	    with({ { "device", "/dev/mixer3" } }) },
	{ "KeyUnderWrongSection", "[general]\nfont = Serif 12\n", defaults },
	{ "KeyBeforeFirstSection", "out = 3\n[mixer]\n", defaults },
	{ "SectionNamesAreExact",
	    "[MIXER]\nout = 1\n[ mixer]\nout = 2\n[mixer ]\nout = 3\n",
	    defaults },
	{ "SectionLineWithoutBracketKeepsSection",
	    "[mixer]\n[window ; ]\nout = 3\n", with({ { "out", "3" } }) },
	{ "TextAfterBracketIgnored", "[mixer] trailing\nout = 3\n",
	    with({ { "out", "3" } }) },
	{ "CrLfLineEnds", "[mixer]\r\nout = 3\r\n[window]\r\nfont = Mono 7\r\n",
	    with({ { "out", "3" }, { "font", "Mono 7" } }) },
	{ "GlogalVersionChangesNothing", "[glogal]\nversion = 1.0\n", defaults },
	{ "LastValueWins", "[mixer]\nout = 1\n[window]\n[mixer]\nout = 2\n",
	    with({ { "out", "2" } }) },
	{ "BadLinesAreSkipped", "[mixer]\nno separator\nout = 4\n",
	    with({ { "out", "4" } }) },
	{ "CommentLines", "[mixer]\n; out = 1\n# out = 2\nout = 3\n",
	    with({ { "out", "3" } }) },
	{ "NulEndsTheLine", std::string("[mixer]\nout = 3\0 4\n", 19),
	    with({ { "out", "3" } }) },
	// The installed parser joins an indented line to the previous value.
	{ "IndentedLineIsNoContinuation",
	    "[window]\nfont = Mono 7\n    red = 5\n",
	    with({ { "font", "Mono 7" }, { "color", "0,5,65535,65535" } }) },
	// The installed parser skips a byte-order mark on the first line.
	{ "ByteOrderMarkIsPartOfFirstLine", "\xEF\xBB\xBF[mixer]\nout = 3\n",
	    defaults },
	// Lines are read in pieces of 999 bytes, each a line of its own.
	{ "PieceAfter999BytesIsALine",
	    long_piece + "[mixer]\nout = 3\n", with({ { "out", "3" } }) },
	{ "LineOf1000BytesSplitsSectionLine",
	    "[mixer]\n" + long_piece.substr(1) + "[window]\nout = 3\n",
	    with({ { "out", "3" } }) },
	// The installed parser reads lines of at most 199 bytes.
	{ "LongSectionNameOpensSectionMatchingNothing",
	    "[mixer]\n[" + std::string(300, 's') + "]\nout = 3\n", defaults },
	{ "LongLineKeepsItsNumber",
	    "[mixer]\nout = " + std::string(250, '0') + "7\n", with({ { "out", "7" } }) },
	{ "LongCommentAfterNumber",
	    "[mixer]\nout = 5" + std::string(300, ' ') + "; c\n",
	    with({ { "out", "5" } }) },
	{ "LongLineBeforeSeparator",
	    "[general]\ndevice" + std::string(300, ' ') + "= /dev/mixer3\n",
	    with({ { "device", "/dev/mixer3" } }) },
	{ "LongDigitRunClamps",
	    "[window]\npixel = -" + std::string(300, '9') + "\n",
	    with({ { "color", "2147483648,65535,65535,65535" } }) },
	{ "LongSectionLineAfterBracketStillOpens",
	    "[mixer]" + std::string(300, 'x') + "\nout = 3\n", with({ { "out", "3" } }) },
	{ "TextsThatFitExactly",
	    "[general]\ndevice = /" + std::string(53, 'd') +
		"\n[window]\nfont = " + std::string(99, 'f') + "\n",
	    with({ { "device", "/" + std::string(53, 'd') },
		{ "font", std::string(99, 'f') } }) },
};

class settings_file_cases : public settings_file,
			    public testing::WithParamInterface<file_case> {
};

TEST_P(settings_file_cases, Reads)
{
	EXPECT_EQ(load(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(, settings_file_cases, testing::ValuesIn(file_cases),
    [](const testing::TestParamInfo<file_case> &info) {
	    return std::string(info.param.name);
    });

TEST_F(settings_file, MissingFileIsCreatedEmpty)
{
	load_settings();
	EXPECT_EQ(dump_settings(), defaults);
	ASSERT_TRUE(exists(rcfile()));
	EXPECT_EQ(read_file(rcfile()), "");
}

TEST_F(settings_file, FileThatCannotBeReadIsLeftAlone)
{
	ASSERT_EQ(mkdir(rcfile().c_str(), 0755), 0);
	load_settings();
	EXPECT_EQ(dump_settings(), defaults);
	struct stat st;
	ASSERT_EQ(stat(rcfile().c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(settings_file, DanglingLinkIsNotFollowedToCreate)
{
	ASSERT_EQ(symlink("nowhere", rcfile().c_str()), 0);
	load_settings();
	EXPECT_FALSE(exists(home / "nowhere"));
}

TEST_F(settings_file, OverLongTextsAreRefusedNotCut)
{
	testing::internal::CaptureStderr();
	std::string got = load("[general]\ndevice = /" +
	    std::string(54, 'd') + "\n[window]\nfont = " +
	    std::string(100, 'f') + "\n");
	std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(got, defaults);
	std::string prefix = std::string(progname()) + ": " + rcfile();
	EXPECT_EQ(err, prefix + ": device longer than 54 bytes, ignored\n" +
	    prefix + ": font longer than 99 bytes, ignored\n");
}

TEST_F(settings_file, OverLongTextKeepsEarlierValue)
{
	testing::internal::CaptureStderr();
	std::string got = load("[general]\ndevice = /dev/mixer3\ndevice = /" +
	    std::string(700, 'd') + "\n");
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(got, with({ { "device", "/dev/mixer3" } }));
}

TEST_F(settings_file, WritesTheFourteenLineLayout)
{
	load_settings();
	set_settings_device("/dev/mixer1");
	copy_text(settings.font, sizeof settings.font, "DejaVu Sans 9");
	settings.phonehead = 2;
	settings.out = 1;
	settings.phoneviasysctl = 1;
	settings.color = GdkColor{ 4294967295u, 0, 32768, 65535 };
	ASSERT_EQ(write_settings(), 0);
	EXPECT_EQ(read_file(rcfile()),
	    "[general]\ndevice = /dev/mixer1\n\n[mixer]\nphonehead = 2\n"
	    "phoneviasysctl = 1\nout = 1\n\n[window]\npixel = -1\nred = 0\n"
	    "green = 32768\nblue = 65535\nfont = DejaVu Sans 9\n");
}

TEST_F(settings_file, WrittenFileReadsBack)
{
	std::string saved = load("[general]\ndevice = /dev/mixer4\n[mixer]\n"
	    "phonehead = 5\nout = 6\nphoneviasysctl = 1\n[window]\n"
	    "pixel = -1\nred = 10\ngreen = 20\nblue = 30\nfont = Serif 11\n");
	ASSERT_EQ(write_settings(), 0);
	settings = settings_record{};
	compose_rcfile();
	load_settings();
	EXPECT_EQ(dump_settings(), saved);
}

TEST_F(settings_file, WriteKeepsPermissionsAndLinks)
{
	std::string target = home / "real";
	write_file(target, "old\n");
	ASSERT_EQ(chmod(target.c_str(), 0600), 0);
	ASSERT_EQ(symlink("real", rcfile().c_str()), 0);
	load_settings();
	ASSERT_EQ(write_settings(), 0);

	struct stat st;
	ASSERT_EQ(lstat(rcfile().c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	ASSERT_EQ(stat(target.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u);
	EXPECT_EQ(read_file(target).substr(0, 10), "[general]\n");
}

std::vector<std::string>
entries(const std::string &dir)
{
	std::vector<std::string> names;
	DIR *d = opendir(dir.c_str());

	while (struct dirent *e = readdir(d))
		if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
			names.push_back(e->d_name);
	closedir(d);
	std::sort(names.begin(), names.end());
	return names;
}

[[noreturn]] void
write_with_size_limit(rlim_t bytes)
{
	struct rlimit limit = { bytes, bytes };

	signal(SIGXFSZ, SIG_IGN);
	setrlimit(RLIMIT_FSIZE, &limit);
	exit(write_settings() == -1 && errno == EFBIG ? 0 : 1);
}

TEST_F(settings_file, FullDiskLeavesOldFile)
{
	const std::string old = "[mixer]\nout = 3\n";
	write_file(rcfile(), old);
	load_settings();
	// A file size limit fails the write as a full disk would.
	EXPECT_EXIT(write_with_size_limit(16), testing::ExitedWithCode(0), "");
	EXPECT_EQ(read_file(rcfile()), old);
	EXPECT_EQ(entries(home.path()), std::vector<std::string>{".tonvalerc"});
}

TEST_F(settings_file, FailedRenameLeavesOldFile)
{
	ASSERT_EQ(mkdir(rcfile().c_str(), 0755), 0);
	write_file(rcfile() + "/keep", "x");
	load_settings();
	errno = 0;
	EXPECT_EQ(write_settings(), -1);
	EXPECT_TRUE(errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST);
	EXPECT_EQ(read_file(rcfile() + "/keep"), "x");
	EXPECT_EQ(entries(home.path()), std::vector<std::string>{".tonvalerc"});
}

struct home_case {
	const char *name;
	const char *home;	// NULL: unset
	std::string rcfile;
	std::string warning;
};

const std::string long_home = "/" + std::string(243, 'h');

const home_case home_cases[] = {
	{ "Empty", "", "/.tonvalerc", "" },
	{ "TrailingSlashDoubles", "/tmp/", "/tmp//.tonvalerc", "" },
	{ "LongestThatFits", long_home.c_str() + 1,
	    long_home.substr(1) + "/.tonvalerc", "" },
	{ "TooLong", long_home.c_str(), "",
	    "home directory too long: settings are neither read nor saved\n" },
	{ "UnsetUsesPasswordDatabase", NULL, "<pw_dir>/.tonvalerc", "" },
};

class home_cases_test : public testing::TestWithParam<home_case> {
};

TEST_P(home_cases_test, ComposesRcfile)
{
	const home_case &c = GetParam();
	std::string expected = c.rcfile;

	if (c.home != NULL)
		setenv("HOME", c.home, 1);
	else
		unsetenv("HOME");
	if (expected.rfind("<pw_dir>", 0) == 0)
		expected.replace(0, 8, getpwuid(getuid())->pw_dir);
	settings = settings_record{};
	testing::internal::CaptureStderr();
	compose_rcfile();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(settings.rcfile, expected);
	EXPECT_EQ(err, c.warning.empty() ? "" :
	    std::string(progname()) + ": " + c.warning);
}

INSTANTIATE_TEST_SUITE_P(, home_cases_test, testing::ValuesIn(home_cases),
    [](const testing::TestParamInfo<home_case> &info) {
	    return std::string(info.param.name);
    });

TEST(settings_without_rcfile, RunsOnDefaultsAndCannotSave)
{
	scratch_dir dir;
	std::string home = dir / std::string(250, 'h');

	ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
	setenv("HOME", home.c_str(), 1);
	settings = settings_record{};
	testing::internal::CaptureStderr();
	compose_rcfile();
	testing::internal::GetCapturedStderr();
	load_settings();
	EXPECT_EQ(dump_settings(), defaults);
	EXPECT_EQ(write_settings(), -1);
	EXPECT_EQ(errno, ENAMETOOLONG);
	EXPECT_EQ(entries(home), std::vector<std::string>{});
}

} // namespace
