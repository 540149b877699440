// Faults and bad input around the running program: what must follow each,
// and that nothing is lost while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <regex>

#include "test_support.h"

namespace {

struct fault_case {
	const char *name;
	std::string state;     // the simulated kernel
	std::string rcfile;    // the settings file, "" for none
	int seconds;	       // how long it runs when it does not end
	int status;	       // 143 when it was still running
	std::string err_regex; // standard error, the program name "tv"
	std::string out;       // standard output
};

const std::string mixer = "node /dev/mixer\nchannel vol 40 40\n"
			  "channel pcm 60 60\n";
const std::string switching = "[mixer]\nphoneviasysctl = 1\nphonehead = 3\n"
			      "out = 0\n";

std::string
noise()
{
	std::mt19937 random(7);
	std::string bytes;

	for (int i = 0; i < 8192; i++)
		bytes += (char)(random() & 0xff);
	return bytes;
}

const fault_case fault_cases[] = {
	{ "NodeMissing", "", "", 3, 1,
	    "tv: /dev/mixer: No such file or directory\n", "" },
	{ "NotAMixer", "node /dev/mixer\nfail DEVMASK ENOTTY\n", "", 3, 1,
	    "tv: SOUND_MIXER_READ_DEVMASK: Inappropriate ioctl for device\n",
	    "" },
	{ "RecmaskRefused", "node /dev/mixer\nfail RECMASK EIO\n", "", 3, 1,
	    "tv: SOUND_MIXER_READ_RECMASK: Input/output error\n", "" },
	{ "RecsrcRefused", "node /dev/mixer\nfail RECSRC EIO\n", "", 3, 1,
	    "tv: SOUND_MIXER_READ_RECSRC: Input/output error\n", "" },
	// DragonFly's busy flag cleared right after every open: a few
	// attempts, then the message of the last.
	{ "BusyFlagClearedAtEveryOpen", mixer + "busy-flag 0\nbusy-drop 1\n",
	    "", 3, 1, "tv: SOUND_MIXER_READ_DEVMASK: Bad file descriptor\n",
	    "" },
	// Once while filling the registry, then at both reads of each tick.
	{ "ChannelReadFailsEveryCall", mixer + "fail READ vol EIO\n", "", 3,
	    143, "(tv: MIXER_READ: Input/output error\n){5,}", "" },
	// The program writes no level that the user did not move, so a
	// write that would fail is never tried.
	{ "ChannelWriteNeverTriedUnasked", mixer + "fail WRITE vol EIO\n", "",
	    3, 143, "", "" },
	{ "UnitMissingPrintsTheNumber", mixer, switching, 2, 143, "", "2\n" },
	{ "UnitReadsFail", mixer + "unit 1\nunit-fail read EIO\n", switching, 2,
	    143, "", "5\n" },
	// Unit 1 ticks the button, whose write of unit 3 is refused: the
	// dialog stays open and the poll goes on.
	{ "UnitRefused", mixer + "unit 1\nunit-refuse 3 EINVAL\n", switching, 3,
	    143, "Sysctl hw.snd.default_unit: Invalid argument\n", "" },
	{ "SettingsBinaryNoise", mixer, noise(), 2, 143, "", "" },
	{ "SettingsLongLines", mixer,
	    "[general]\ndevice = " + std::string(10000, 'd') + "\n[window]\n" +
		std::string(10000, 'f') + "\n",
	    2, 143, "tv: .*/.tonvalerc: device longer than 54 bytes, ignored\n",
	    "" },
};

class faults : public testing::TestWithParam<fault_case> {
protected:
	program_run run(const fault_case &c)
	{
		std::string program = home / "tv";

		kernel.set(c.state);
		if (!c.rcfile.empty())
			write_file(home / ".tonvalerc", c.rcfile);
		if (symlink(TONVALE_BINARY, program.c_str()) == -1)
			ADD_FAILURE() << "cannot link " << program;
		run_limits limits;
		int tenths = c.seconds * 10;
		// A program that ends for its device waits in a dialog
		// until the user closes it.
		limits.running = [this, tenths](pid_t, int t) {
			if (t % 5 == 4 && answer_dialogs())
				answered++;
			return t < tenths;
		};
		limits.count_fds = true;
		return run_program({ program },
		    { { "HOME", home.path() },
			{ "DISPLAY", getenv("DISPLAY") } },
		    limits);
	}

	scratch_dir home;
	simulated_kernel kernel;
	int answered = 0;
};

TEST_P(faults, EndAsTheyMust)
{
	const fault_case &c = GetParam();
	if (getenv("DISPLAY") == NULL)
		GTEST_SKIP() << "needs an X display";
	program_run r = run(c);

	EXPECT_EQ(r.status, c.status);
	// The dialogs that end the program, and those of a refused
	// default unit, which stay until answered.
	if (c.status == 1) {
		EXPECT_EQ(answered, 1);
	}
	EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err_regex))) << r.err;
	EXPECT_EQ(r.out, c.out);
	if (c.status == 143) {
		EXPECT_EQ(r.early_fds, r.late_fds);
	}
	// Every open of the device is matched by a close.
	std::map<std::string, int> open_fds;
	for (const auto &line : kernel.calls()) {
		if (std::regex_match(line, std::regex("open \\S+ = N")))
			open_fds[line.substr(5, line.size() - 9)]++;
		if (line.rfind("close ", 0) == 0)
			open_fds[line.substr(6, line.size() - 8)]--;
	}
	for (const auto &node : open_fds)
		EXPECT_EQ(node.second, c.status == 143 ? 0 : node.second)
		    << node.first;
}

INSTANTIATE_TEST_SUITE_P(, faults, testing::ValuesIn(fault_cases), case_name());

// The node goes away while the program runs: the next tick ends it.
TEST(fault_node_vanishes, EndsWithStatus1)
{
	if (getenv("DISPLAY") == NULL)
		GTEST_SKIP() << "needs an X display";
	scratch_dir home;
	simulated_kernel kernel;
	kernel.set(mixer);
	run_limits limits;
	int answered = 0;
	limits.running = [&](pid_t, int tenths) {
		if (tenths == 15)
			kernel.set("");
		if (tenths > 15 && tenths % 5 == 4 && answer_dialogs())
			answered++;
		return tenths < 50;
	};
	program_run r = run_program({ TONVALE_BINARY },
	    { { "HOME", home.path() }, { "DISPLAY", getenv("DISPLAY") } },
	    limits);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(answered, 1);
	EXPECT_EQ(r.err, "tonvale: /dev/mixer: No such file or directory\n");
}

// Another mixer program: opens and closes the node every few milliseconds
// until it is told to stop, which it does between two calls, never in the
// middle of a rewrite of the simulator's state.
class other_opener {
public:
	other_opener() : pid_(fork())
	{
		if (pid_ == 0)
			run();
	}
	~other_opener()
	{
		kill(pid_, SIGUSR1);
		waitpid(pid_, NULL, 0);
	}
	other_opener(const other_opener &) = delete;
	other_opener &operator=(const other_opener &) = delete;

private:
	static void run()
	{
		static volatile sig_atomic_t stop;

		signal(SIGUSR1, [](int) { stop = 1; });
		while (!stop) {
			close(open("/dev/mixer", O_RDWR));
			usleep(5000);
		}
		_exit(0);
	}

	pid_t pid_;
};

// The requests that met a clear busy flag so far.
int
races(const simulated_kernel &kernel)
{
	std::string log = read_file(kernel.log_path());
	int n = 0;

	for (size_t at = 0; (at = log.find("EBADF", at)) != std::string::npos;
	     at++)
		n++;
	return n;
}

// On DragonFly each close by the other program clears the busy flag under
// this one's descriptors. The program runs until that has happened at
// least once: it goes on without a message and writes nothing but the
// levels it found at its first tick.
TEST(fault_busy_flag, AnotherOpenerIsSurvived)
{
	if (getenv("DISPLAY") == NULL)
		GTEST_SKIP() << "needs an X display";
	scratch_dir home;
	simulated_kernel kernel;
	kernel.set(mixer + "busy-flag 0\n");
	program_run r;
	{
		other_opener other;
		run_limits limits;
		limits.running = [&](pid_t, int tenths) {
			return tenths < 30 ||
			    (races(kernel) == 0 && tenths < 600);
		};
		r = run_program({ TONVALE_BINARY },
		    { { "HOME", home.path() },
			{ "DISPLAY", getenv("DISPLAY") } },
		    limits);
	}
	EXPECT_EQ(r.status, 143);
	EXPECT_EQ(r.err, "");
	EXPECT_GT(races(kernel), 0);
	const std::string vol_found = "ioctl /dev/mixer WRITE(vol) 0x00002828 ";
	const std::string pcm_found = "ioctl /dev/mixer WRITE(pcm) 0x00003c3c ";
	for (const auto &call : kernel.calls()) {
		if (call.find("WRITE") == std::string::npos)
			continue;
		EXPECT_TRUE(call.rfind(vol_found, 0) == 0 ||
		    call.rfind(pcm_found, 0) == 0)
		    << call;
	}
	std::string state = read_file(kernel.state_path());
	EXPECT_NE(state.find("channel vol 40 40\n"), std::string::npos);
	EXPECT_NE(state.find("channel pcm 60 60\n"), std::string::npos);
}

// Settings that cannot be read, and a home that is not there: the program
// runs on the defaults and creates nothing. Root reads everything, so these
// run as an ordinary user.
class unprivileged : public testing::Test {
protected:
	void SetUp() override
	{
		if (getuid() != 0 || getpwnam("nobody") == NULL)
			GTEST_SKIP() << "needs root and the user nobody";
		if (getenv("DISPLAY") == NULL)
			GTEST_SKIP() << "needs an X display";
		// Levels at 0: nothing is written back, so the state stays
		// as it is and only the log needs to be writable.
		kernel.set("node /dev/mixer\nchannel vol 0 0\n"
			   "channel pcm 0 0\n");
		write_file(kernel.log_path(), "");
		chmod(kernel.log_path().c_str(), 0666);
		chmod(kernel.state_path().c_str(), 0666);
		chmod(home.path().c_str(), 0777);
		// The X server's cookie, readable by the user.
		if (getenv("XAUTHORITY") != NULL) {
			write_file(home / "Xauthority",
			    read_file(getenv("XAUTHORITY")));
			chmod((home / "Xauthority").c_str(), 0644);
		}
	}

	program_run run(const std::map<std::string, std::string> &env)
	{
		run_limits limits;
		limits.running = [](pid_t, int tenths) { return tenths < 20; };
		limits.uid = getpwnam("nobody")->pw_uid;
		std::map<std::string, std::string> all = env;
		all["DISPLAY"] = getenv("DISPLAY");
		all["XAUTHORITY"] = home / "Xauthority";
		return run_program({ TONVALE_BINARY }, all, limits);
	}

	scratch_dir home;
	simulated_kernel kernel;
};

TEST_F(unprivileged, UnreadableSettingsAreLeftAlone)
{
	write_file(home / ".tonvalerc", "[mixer]\nout = 3\n");
	chmod((home / ".tonvalerc").c_str(), 0);
	program_run r = run({ { "HOME", home.path() } });
	EXPECT_EQ(r.status, 143);
	EXPECT_EQ(r.err,
	    "tonvale: " + home / ".tonvalerc" + ": Permission denied\n");
	EXPECT_EQ(read_file(home / ".tonvalerc"), "[mixer]\nout = 3\n");
}

TEST_F(unprivileged, HomeUnsetWithoutAHomeCreatesNothing)
{
	program_run r = run({});
	EXPECT_EQ(r.status, 143);
	EXPECT_EQ(r.err, "");
	EXPECT_FALSE(
	    exists(std::string(getpwnam("nobody")->pw_dir) + "/.tonvalerc"));
}

} // namespace
