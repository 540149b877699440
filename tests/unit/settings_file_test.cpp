// The settings file as the program reads and writes it, against the inih
// library installed on this machine.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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
	void SetUp() override
	{
		settings = settings_record{};
		setenv("HOME", home.path().c_str(), 1);
		compose_rcfile();
	}

	std::string rcfile() const { return home / ".tonvalerc"; }

	std::string load(const std::string &text)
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
	{ "InlineCommentCutsValue", "[window]\nfont = Sans 9 ; the small one\n",
	    with({ { "font", "Sans 9" } }) },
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
	{ "GlogalVersionChangesNothing", "[glogal]\nversion = 1.0\n",
	    defaults },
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
	{ "PieceAfter999BytesIsALine", long_piece + "[mixer]\nout = 3\n",
	    with({ { "out", "3" } }) },
	{ "LineOf1000BytesSplitsSectionLine",
	    "[mixer]\n" + long_piece.substr(1) + "[window]\nout = 3\n",
	    with({ { "out", "3" } }) },
	// The installed parser reads lines of at most 199 bytes.
	{ "LongSectionNameOpensSectionMatchingNothing",
	    "[mixer]\n[" + std::string(300, 's') + "]\nout = 3\n", defaults },
	{ "LongLineKeepsItsNumber",
	    "[mixer]\nout = " + std::string(250, '0') + "7\n",
	    with({ { "out", "7" } }) },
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
	    "[mixer]" + std::string(300, 'x') + "\nout = 3\n",
	    with({ { "out", "3" } }) },
	// A name too long to be a key stays too long, blanks and all.
	{ "BlanksInsideNameMakeNoKey",
	    "[mixer]\nphonehead" + std::string(40, ' ') + "x = 4" +
		std::string(200, ' ') + "\n",
	    defaults },
	{ "LongNameMakesNoKey",
	    "[mixer]\nphonehead" + std::string(40, ' ') + "x = 4 ;" +
		std::string(200, 'c') + "\n",
	    defaults },
	{ "LongDeviceNameOpensNothing",
	    "[general]\ndevice" + std::string(40, ' ') + "x = /dev/dsp ;" +
		std::string(200, 'c') + "\n",
	    defaults },
	// The separator is the first "=", so the ":" is part of the name.
	{ "ColonBeforeEqualsBelongsToName",
	    "[general]\ndevice:x = /dev/dsp\n[mixer]\nout:1=2\n", defaults },
	{ "LastLineWithoutLineFeed", "[mixer]\nout = 3",
	    with({ { "out", "3" } }) },
	{ "TextsThatFitExactly",
	    "[general]\ndevice = /" + std::string(53, 'd') +
		"\n[window]\nfont = " + std::string(99, 'f') + "\n",
	    with({ { "device", "/" + std::string(53, 'd') },
		{ "font", std::string(99, 'f') } }) },
};

void
PrintTo(const file_case &c, std::ostream *os)
{
	*os << c.name;
}

class settings_file_cases : public settings_file,
			    public testing::WithParamInterface<file_case> {};

TEST_P(settings_file_cases, Reads)
{
	EXPECT_EQ(load(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(, settings_file_cases, testing::ValuesIn(file_cases),
    case_name());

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
	std::string got = load("[general]\ndevice = /" + std::string(54, 'd') +
	    "\n[window]\nfont = " + std::string(100, 'f') + "\n");
	std::string err = testing::internal::GetCapturedStderr();

	EXPECT_EQ(got, defaults);
	std::string prefix = std::string(progname()) + ": " + rcfile();
	EXPECT_EQ(err,
	    prefix + ": device longer than 54 bytes, ignored\n" + prefix +
		": font longer than 99 bytes, ignored\n");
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
	std::string saved = load(
	    "[general]\ndevice = /dev/mixer4\n[mixer]\n"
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

struct child_run {
	int status;	 // exit status, or 128 + signal
	std::string err; // standard error
};

bool
nobody_exists()
{
	return getuid() == 0 && getpwnam("nobody") != NULL;
}

// Runs fn in a child process, as the user nobody when as_nobody, for five
// seconds at most: a call that hangs ends with 128 + SIGALRM.
child_run
in_child(const std::function<int()> &fn, bool as_nobody = false)
{
	FILE *err = tmpfile();
	pid_t pid = fork();
	int status;

	if (pid == 0) {
		struct passwd *pw = getpwnam("nobody");

		dup2(fileno(err), 2);
		if (as_nobody &&
		    (setgroups(0, NULL) == -1 || setgid(pw->pw_gid) == -1 ||
			setuid(pw->pw_uid) == -1))
			_exit(99);
		alarm(5);
		_exit(fn());
	}
	waitpid(pid, &status, 0);
	child_run r;
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) :
				       128 + WTERMSIG(status);
	char text[4096];
	size_t n;
	rewind(err);
	while ((n = fread(text, 1, sizeof text, err)) > 0)
		r.err.append(text, n);
	fclose(err);
	return r;
}

// Save in a child, which tells errno by its exit status.
child_run
save_in_child(bool as_nobody = false)
{
	return in_child([] { return write_settings() == 0 ? 0 : errno; },
	    as_nobody);
}

TEST_F(settings_file, FullDiskLeavesOldFile)
{
	const std::string old = "[mixer]\nout = 3\n";
	write_file(rcfile(), old);
	load_settings();
	// A file size limit fails the write as a full disk would.
	child_run r = in_child([] {
		struct rlimit limit = { 16, 16 };
		signal(SIGXFSZ, SIG_IGN);
		setrlimit(RLIMIT_FSIZE, &limit);
		return write_settings() == 0 ? 0 : errno;
	});
	EXPECT_EQ(r.status, EFBIG);
	EXPECT_EQ(read_file(rcfile()), old);
	EXPECT_EQ(entries(home.path()),
	    std::vector<std::string>{ ".tonvalerc" });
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
	EXPECT_EQ(entries(home.path()),
	    std::vector<std::string>{ ".tonvalerc" });
}

// Two instances on two displays share one home. While both save over and
// over, a reader sees one whole text or the other, never an empty or mixed
// file, and no Save fails.
TEST_F(settings_file, TwoSavesAtOnceLeaveOneWholeText)
{
	const char *const devices[] = { "/dev/mixer1", "/dev/mixer2" };
	std::string texts[2];
	pid_t savers[2];

	load_settings();
	for (int i = 0; i < 2; i++) {
		set_settings_device(devices[i]);
		ASSERT_EQ(write_settings(), 0);
		texts[i] = read_file(rcfile());
	}
	for (int i = 0; i < 2; i++)
		if ((savers[i] = fork()) == 0) {
			set_settings_device(devices[i]);
			for (int n = 0; n < 300; n++)
				if (write_settings() == -1)
					_exit(errno);
			_exit(0);
		}
	int running = 2, status, failures = 0, strange = 0;
	std::string text, last_strange;
	while (running > 0) {
		text = read_file(rcfile());
		if (text != texts[0] && text != texts[1]) {
			strange++;
			last_strange = text;
		}
		for (pid_t &saver : savers)
			if (saver != 0 &&
			    waitpid(saver, &status, WNOHANG) > 0) {
				failures += status != 0;
				saver = 0;
				running--;
			}
	}
	EXPECT_EQ(strange, 0) << "last read: \"" << last_strange << "\"";
	EXPECT_EQ(failures, 0);
	EXPECT_EQ(entries(home.path()),
	    std::vector<std::string>{ ".tonvalerc" });
}

struct stat
stat_of(const std::string &path, bool follow = true)
{
	struct stat st = {};

	if ((follow ? stat : lstat)(path.c_str(), &st) == -1)
		ADD_FAILURE() << path << ": " << strerror(errno);
	return st;
}

std::function<void(const std::string &)>
link_to(const char *target)
{
	return [target](const std::string &rcfile) {
		ASSERT_EQ(symlink(target, rcfile.c_str()), 0);
	};
}

struct unreadable_case {
	const char *name;
	bool as_nobody;
	std::function<void(const std::string &rcfile)> make;
	std::string reason; // after the program's name and the file's
};

const unreadable_case unreadable_cases[] = {
	{ "FifoIsNotWaitedFor", false,
	    [](const std::string &rcfile) {
		    ASSERT_EQ(mkfifo(rcfile.c_str(), 0644), 0);
	    },
	    "not a regular file" },
	{ "EndlessDeviceIsNotRead", false, link_to("/dev/zero"),
	    "not a regular file" },
	{ "EmptyDeviceIsNotRead", false, link_to("/dev/null"),
	    "not a regular file" },
	{ "Directory", false,
	    [](const std::string &rcfile) {
		    ASSERT_EQ(mkdir(rcfile.c_str(), 0755), 0);
	    },
	    "Is a directory" },
	// Reading a process's memory at address 0 fails.
	{ "ReadFails", false, link_to("/proc/self/mem"), "Input/output error" },
	{ "DanglingLink", false, link_to("nowhere"),
	    "No such file or directory" },
	{ "NoReadPermission", true,
	    [](const std::string &rcfile) {
		    write_file(rcfile, "[mixer]\nout = 3\n");
		    ASSERT_EQ(chmod(rcfile.c_str(), 0), 0);
	    },
	    "Permission denied" },
};

void
PrintTo(const unreadable_case &c, std::ostream *os)
{
	*os << c.name;
}

class unreadable_settings
    : public settings_file,
      public testing::WithParamInterface<unreadable_case> {};

// One warning names the file, the defaults apply and the file stays.
TEST_P(unreadable_settings, WarnOnceAndRunOnDefaults)
{
	const unreadable_case &c = GetParam();
	if (c.as_nobody && !nobody_exists())
		GTEST_SKIP() << "needs root and the user nobody";
	if (c.name == std::string("ReadFails") && !exists("/proc/self/mem"))
		GTEST_SKIP() << "needs /proc/self/mem";
	if (c.as_nobody)
		chmod(home.path().c_str(), 0755);
	c.make(rcfile());
	struct stat before = stat_of(rcfile(), false);

	child_run r = in_child(
	    [] {
		    load_settings();
		    return dump_settings() == defaults ? 0 : 1;
	    },
	    c.as_nobody);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err,
	    std::string(progname()) + ": " + rcfile() + ": " + c.reason + "\n");
	struct stat after = stat_of(rcfile(), false);
	EXPECT_EQ(after.st_mode, before.st_mode);
	EXPECT_EQ(after.st_size, before.st_size);
	EXPECT_EQ(entries(home.path()),
	    std::vector<std::string>{ ".tonvalerc" });
}

INSTANTIATE_TEST_SUITE_P(, unreadable_settings,
    testing::ValuesIn(unreadable_cases), case_name());

// What Save of the defaults writes.
const std::string saved =
    "[general]\ndevice = /dev/mixer\n\n[mixer]\nphonehead = 0\n"
    "phoneviasysctl = 0\nout = 0\n\n[window]\npixel = 0\nred = 65535\n"
    "green = 65535\nblue = 65535\nfont = Sans 8\n";

// What a case makes and what it looks at afterwards.
struct save_scene {
	std::string home, rcfile;
	ino_t inode = 0; // of the file as made
	int reader = -1; // a FIFO's reading end
	uid_t nobody = 0;
	gid_t nogroup = 0;

	std::string operator/(const std::string &name) const
	{
		return home + "/" + name;
	}
	std::string acl;  // getfacl's text of the old file
	std::string told; // what Save writes on standard error

	// The old file, "old" in it, owned by nobody when as_nobody.
	void old_file(mode_t mode, bool owned_by_nobody = false)
	{
		write_file(rcfile, "old");
		if (owned_by_nobody)
			chown(rcfile.c_str(), nobody, nogroup);
		chmod(rcfile.c_str(), mode);
		inode = stat_of(rcfile).st_ino;
	}
	// rcfile a link to "node", owned by owner, in a home that is sticky
	// and that everyone may write.
	void link_in_sticky_home(uid_t owner)
	{
		ASSERT_EQ(symlink("node", rcfile.c_str()), 0);
		ASSERT_EQ(lchown(rcfile.c_str(), owner, (gid_t)-1), 0);
		ASSERT_EQ(chmod(home.c_str(), 01777), 0);
	}
};

// Runs a tool that sets an ACL or an extended attribute; the case is
// skipped where the file system or the system refuses them.
void
set_or_skip(const std::string &command)
{
	if (system((command + " 2>/dev/null").c_str()) != 0)
		GTEST_SKIP() << command << ": not supported here";
}

std::string
output_of(const std::string &command)
{
	FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
	std::string out;
	char text[4096];
	size_t n;

	while ((n = fread(text, 1, sizeof text, pipe)) > 0)
		out.append(text, n);
	pclose(pipe);
	return out;
}

struct save_case {
	const char *name;
	bool needs_root; // makes device nodes or gives files away
	bool as_nobody;	 // Save runs as nobody, who owns the home
	std::function<void(save_scene &)> make;
	int error; // what Save fails with, 0 when it succeeds
	std::function<void(const save_scene &)> check;
};

void
expect_replaced(const save_scene &b, mode_t mode)
{
	struct stat st = stat_of(b.rcfile);

	EXPECT_EQ(read_file(b.rcfile), saved);
	EXPECT_NE(st.st_ino, b.inode);
	EXPECT_EQ(st.st_mode & 07777, mode);
}

void
expect_written_in_place(const save_scene &b)
{
	EXPECT_EQ(read_file(b.rcfile), saved);
	EXPECT_EQ(stat_of(b.rcfile).st_ino, b.inode);
}

void
expect_untouched(const save_scene &b, mode_t mode)
{
	struct stat st = stat_of(b.rcfile);

	EXPECT_EQ(st.st_ino, b.inode);
	EXPECT_EQ(st.st_mode & 07777, mode);
	EXPECT_EQ(st.st_size, 3);
}

// The target a link at rcfile leads to, made by node.
std::function<void(save_scene &)>
link_to_node(std::function<void(const std::string &)> node)
{
	return [node](save_scene &b) {
		node(b / "node");
		ASSERT_EQ(symlink("node", b.rcfile.c_str()), 0);
	};
}

void
expect_link_to(const save_scene &b, mode_t type)
{
	EXPECT_TRUE(S_ISLNK(stat_of(b.rcfile, false).st_mode));
	EXPECT_EQ(stat_of(b / "node").st_mode & S_IFMT, type);
}

void
make_socket(const std::string &path)
{
	struct sockaddr_un addr = {};
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);

	addr.sun_family = AF_UNIX;
	ASSERT_LT(path.size(), sizeof addr.sun_path);
	memcpy(addr.sun_path, path.c_str(), path.size() + 1);
	ASSERT_EQ(bind(fd, (struct sockaddr *)&addr, sizeof addr), 0);
	close(fd);
}

const save_case save_cases[] = {
	{ "RegularFileIsReplacedKeepingMode", false, false,
	    [](save_scene &b) { b.old_file(0640); }, 0,
	    [](const save_scene &b) { expect_replaced(b, 0640); } },
	{ "OwnerAndGroupKept", true, false,
	    [](save_scene &b) { b.old_file(0600, true); }, 0,
	    [](const save_scene &b) {
		    expect_replaced(b, 0600);
		    EXPECT_EQ(stat_of(b.rcfile).st_uid, b.nobody);
		    EXPECT_EQ(stat_of(b.rcfile).st_gid, b.nogroup);
	    } },
	{ "NoFileYet", false, false, [](save_scene &) {}, 0,
	    [](const save_scene &b) {
		    EXPECT_EQ(read_file(b.rcfile), saved);
		    EXPECT_EQ(entries(b.home),
			std::vector<std::string>{ ".tonvalerc" });
	    } },
	// Not this Save's: the user's own file of that name.
	{ "FileNamedLikeATemporaryOneStays", false, false,
	    [](save_scene &b) {
		    b.old_file(0644);
		    write_file(b.rcfile + ".tmp", "mine");
	    },
	    0,
	    [](const save_scene &b) {
		    expect_replaced(b, 0644);
		    EXPECT_EQ(read_file(b.rcfile + ".tmp"), "mine");
		    EXPECT_EQ(entries(b.home),
			(std::vector<std::string>{ ".tonvalerc",
			    ".tonvalerc.tmp" }));
	    } },
	{ "HardLinkWrittenInPlace", false, false,
	    [](save_scene &b) {
		    b.old_file(0644);
		    ASSERT_EQ(link(b.rcfile.c_str(), (b / "other").c_str()), 0);
	    },
	    0,
	    [](const save_scene &b) {
		    expect_written_in_place(b);
		    EXPECT_EQ(read_file(b / "other"), saved);
	    } },
	// A device of its own with the numbers of /dev/null, so that a Save
	// that replaced it would not replace the system's.
	{ "LinkToDeviceWrittenInPlace", true, false,
	    link_to_node([](const std::string &node) {
		    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666,
				  stat_of("/dev/null").st_rdev),
			0);
	    }),
	    0, [](const save_scene &b) { expect_link_to(b, S_IFCHR); } },
	{ "LinkToFifoWithoutReaderFails", false, false,
	    link_to_node([](const std::string &node) {
		    ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
	    }),
	    ENXIO, [](const save_scene &b) { expect_link_to(b, S_IFIFO); } },
	{ "LinkToFifoWithReaderGetsText", false, false,
	    [](save_scene &b) {
		    ASSERT_EQ(mkfifo((b / "node").c_str(), 0644), 0);
		    b.reader =
			open((b / "node").c_str(), O_RDONLY | O_NONBLOCK);
		    ASSERT_EQ(symlink("node", b.rcfile.c_str()), 0);
	    },
	    0,
	    [](const save_scene &b) {
		    char text[1024];
		    ssize_t n = read(b.reader, text, sizeof text);
		    EXPECT_EQ(std::string(text, n > 0 ? (size_t)n : 0), saved);
		    expect_link_to(b, S_IFIFO);
	    } },
	{ "LinkToSocketFails", false, false, link_to_node(make_socket), ENXIO,
	    [](const save_scene &b) { expect_link_to(b, S_IFSOCK); } },
	{ "ReadOnlyFileRefused", true, true,
	    [](save_scene &b) { b.old_file(0444, true); }, EACCES,
	    [](const save_scene &b) { expect_untouched(b, 0444); } },
	{ "FileWithoutPermissionsRefused", true, true,
	    [](save_scene &b) { b.old_file(0, true); }, EACCES,
	    [](const save_scene &b) { expect_untouched(b, 0); } },
	{ "OtherUsersFileRefused", true, true,
	    [](save_scene &b) { b.old_file(0644); }, EACCES,
	    [](const save_scene &b) {
		    expect_untouched(b, 0644);
		    EXPECT_EQ(stat_of(b.rcfile).st_uid, 0u);
	    } },
	{ "ReadOnlyHomeWritesInPlace", true, true,
	    [](save_scene &b) {
		    b.old_file(0644, true);
		    chmod(b.home.c_str(), 0555);
	    },
	    0, expect_written_in_place },
	// nobody cannot give the replacement the old file's group.
	{ "GroupOfAnotherWritesInPlace", true, true,
	    [](save_scene &b) {
		    b.old_file(0664, true);
		    chown(b.rcfile.c_str(), (uid_t)-1, 0);
	    },
	    0,
	    [](const save_scene &b) {
		    expect_written_in_place(b);
		    EXPECT_EQ(stat_of(b.rcfile).st_gid, 0u);
	    } },
	// A shared /tmp as home: another user's link there is not followed,
	// whether or not what it leads to exists, as the kernel's rule for
	// sticky directories has it.
	{ "OtherUsersLinkInStickyHomeRefused", true, false,
	    [](save_scene &b) {
		    write_file(b / "node", "old");
		    b.link_in_sticky_home(b.nobody);
	    },
	    EACCES,
	    [](const save_scene &b) {
		    EXPECT_TRUE(S_ISLNK(stat_of(b.rcfile, false).st_mode));
		    EXPECT_EQ(read_file(b / "node"), "old");
	    } },
	{ "OtherUsersDanglingLinkInStickyHomeRefused", true, false,
	    [](save_scene &b) { b.link_in_sticky_home(b.nobody); }, EACCES,
	    [](const save_scene &b) { EXPECT_FALSE(exists(b / "node")); } },
	{ "OwnLinkInStickyHomeFollowed", true, false,
	    [](save_scene &b) {
		    write_file(b / "node", "old");
		    b.link_in_sticky_home(0);
	    },
	    0,
	    [](const save_scene &b) {
		    EXPECT_TRUE(S_ISLNK(stat_of(b.rcfile, false).st_mode));
		    EXPECT_EQ(read_file(b / "node"), saved);
	    } },
	{ "HomeOwnersLinkInStickyHomeFollowed", true, false,
	    [](save_scene &b) {
		    write_file(b / "node", "old");
		    chown(b.home.c_str(), b.nobody, b.nogroup);
		    b.link_in_sticky_home(b.nobody);
	    },
	    0,
	    [](const save_scene &b) {
		    EXPECT_EQ(read_file(b / "node"), saved);
	    } },
	// The ACL's mask shows as the group bits: a replacement without the
	// ACL would give the group write access it never had.
	{ "AclKeptByWritingInPlace", true, false,
	    [](save_scene &b) {
		    b.old_file(0640);
		    set_or_skip("setfacl -m u:nobody:rw " + b.rcfile);
		    b.acl = output_of("getfacl -c " + b.rcfile);
	    },
	    0,
	    [](const save_scene &b) {
		    expect_written_in_place(b);
		    EXPECT_EQ(output_of("getfacl -c " + b.rcfile), b.acl);
		    EXPECT_EQ(stat_of(b.rcfile).st_mode & 07777, 0660u);
	    } },
	{ "ExtendedAttributeKeptByWritingInPlace", false, false,
	    [](save_scene &b) {
		    b.old_file(0644);
		    set_or_skip("setfattr -n user.tonvale -v kept " + b.rcfile);
	    },
	    0,
	    [](const save_scene &b) {
		    expect_written_in_place(b);
		    EXPECT_EQ(output_of("getfattr --only-values -n "
					"user.tonvale " +
				  b.rcfile),
			"kept");
	    } },
	// What the directory gives every new file, the replacement has too.
	{ "InheritedAclReplaced", true, false,
	    [](save_scene &b) {
		    set_or_skip("setfacl -d -m u:nobody:rw " + b.home);
		    b.old_file(0640);
		    b.acl = output_of("getfacl -c " + b.rcfile);
	    },
	    0,
	    [](const save_scene &b) {
		    expect_replaced(b, 0640);
		    EXPECT_EQ(output_of("getfacl -c " + b.rcfile), b.acl);
	    } },
	// The file is replaced before the directory is synced: a directory
	// that cannot be opened to sync it makes a warning, no failure.
	{ "UnsyncedHomeWarnsAfterReplacing", true, true,
	    [](save_scene &b) {
		    b.old_file(0644, true);
		    chmod(b.home.c_str(), 0300);
		    b.told = std::string(progname()) + ": fsync " + b.home +
			": " + strerror(EACCES) + "\n";
	    },
	    0, [](const save_scene &b) { expect_replaced(b, 0644); } },
};

void
PrintTo(const save_case &c, std::ostream *os)
{
	*os << c.name;
}

class save_targets : public settings_file,
		     public testing::WithParamInterface<save_case> {
protected:
	void TearDown() override
	{
		if (scene.reader != -1)
			close(scene.reader);
		chmod(home.path().c_str(), 0755);
	}

	save_scene scene;
};

TEST_P(save_targets, SaveAsOpeningForWritingAllows)
{
	const save_case &c = GetParam();
	if (c.needs_root && !nobody_exists())
		GTEST_SKIP() << "needs root and the user nobody";
	scene.home = home.path();
	scene.rcfile = rcfile();
	if (nobody_exists()) {
		scene.nobody = getpwnam("nobody")->pw_uid;
		scene.nogroup = getpwnam("nobody")->pw_gid;
	}
	if (c.as_nobody)
		chown(home.path().c_str(), scene.nobody, scene.nogroup);
	c.make(scene);
	if (IsSkipped())
		return;
	set_settings_device("/dev/mixer");
	copy_text(settings.font, sizeof settings.font, "Sans 8");
	settings.color = GdkColor{ 0, 65535, 65535, 65535 };

	child_run r = save_in_child(c.as_nobody);
	EXPECT_EQ(r.status, c.error) << strerror(r.status);
	EXPECT_EQ(r.err, scene.told);
	c.check(scene);
}

INSTANTIATE_TEST_SUITE_P(, save_targets, testing::ValuesIn(save_cases),
    case_name());

struct home_case {
	const char *name;
	const char *home; // NULL: unset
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

class home_cases_test : public testing::TestWithParam<home_case> {};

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
	EXPECT_EQ(err,
	    c.warning.empty() ? "" :
				std::string(progname()) + ": " + c.warning);
}

INSTANTIATE_TEST_SUITE_P(, home_cases_test, testing::ValuesIn(home_cases),
    case_name());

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
