// Start-up of the real program, as a user's session starts it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "test_support.h"

namespace {

class startup : public testing::Test {
protected:
	program_run run(const std::map<std::string, std::string> &env,
	    const std::string &name = "tonvale",
	    const run_limits &limits = run_limits())
	{
		std::string program = dir / name;

		if (!exists(program) &&
		    symlink(TONVALE_BINARY, program.c_str()) == -1)
			ADD_FAILURE() << "cannot link " << program;
		return run_program({ program, "--name", "x", "extra" }, env,
		    limits);
	}

	std::string display() const
	{
		const char *d = getenv("DISPLAY");
		return d != NULL ? d : "";
	}

	scratch_dir dir;
	simulated_kernel kernel;
};

TEST_F(startup, NoDisplayAfterCreatingTheSettingsFile)
{
	kernel.set("node /dev/mixer\nchannel vol 1 1\n");
	program_run r = run({ { "HOME", dir.path() } });
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "tonvale: cannot open display\n");
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(read_file(dir / ".tonvalerc"), "");
	EXPECT_TRUE(exists(dir / ".tonvalerc"));
	EXPECT_EQ(kernel.calls(), std::vector<std::string>{});
}

TEST_F(startup, NoDisplayUnderAnotherNameSaysTheSame)
{
	write_file(dir / ".tonvalerc", "[mixer]\nout = 1\n");
	program_run r = run({ { "HOME", dir.path() } }, "othername");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "tonvale: cannot open display\n");
	EXPECT_EQ(read_file(dir / ".tonvalerc"), "[mixer]\nout = 1\n");
}

TEST_F(startup, HomeTooLongRunsOnDefaults)
{
	std::string home = "/" + std::string(300, 'h');
	program_run r = run({ { "HOME", home } }, "tv");
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err,
	    "tv: home directory too long: settings are neither "
	    "read nor saved\ntonvale: cannot open display\n");
}

TEST_F(startup, MissingDeviceEndsAtFirstAccess)
{
	if (display().empty())
		GTEST_SKIP() << "needs an X display";
	kernel.set("");
	run_limits limits;
	// The dialog that tells why it ends waits for the user.
	bool answered = false;
	limits.running = [&answered](pid_t, int tenths) {
		if (tenths % 5 == 4 && !answered)
			answered = answer_dialogs();
		return tenths < 50;
	};
	program_run r =
	    run({ { "HOME", dir.path() }, { "DISPLAY", display() } },
		"othername", limits);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(answered);
	EXPECT_EQ(r.err, "othername: /dev/mixer: No such file or directory\n");
	EXPECT_EQ(kernel.calls(),
	    std::vector<std::string>{ "open /dev/mixer = -1 ENOENT" });
}

// The program's own options answer and end before anything else: no
// settings file, no device, no display needed.
struct option_case {
	const char *name;
	std::vector<std::string> args;
	std::string out;
};

void
PrintTo(const option_case &c, std::ostream *out)
{
	*out << c.name;
}

const std::string usage = "usage: tonvale [--help | --version] [--no-osd] "
			  "[GTK option ...]\n"
			  "A volume control in the system tray; its settings "
			  "are in ~/.tonvalerc.\n"
			  "  --no-osd  show no level display for the volume "
			  "keys and the wheel\n";
const std::string version = "tonvale " TONVALE_VERSION "\n";

const option_case option_cases[] = {
	{ "Version", { "--version" }, version },
	{ "Help", { "--help" }, usage },
	{ "VersionAfterGtkOptions", { "--name", "x", "--version" }, version },
	{ "FirstOneAnswers", { "--help", "--version" }, usage },
};

class own_options : public testing::TestWithParam<option_case> {
protected:
	scratch_dir dir;
	simulated_kernel kernel;
};

TEST_P(own_options, AnswerAndEnd)
{
	const option_case &c = GetParam();
	std::vector<std::string> args = { TONVALE_BINARY };
	args.insert(args.end(), c.args.begin(), c.args.end());

	kernel.set("node /dev/mixer\nchannel vol 1 1\n");
	for (bool display : { false, true }) {
		std::map<std::string, std::string> env = { { "HOME",
		    dir.path() } };
		if (display && getenv("DISPLAY") != NULL)
			env["DISPLAY"] = getenv("DISPLAY");
		program_run r = run_program(args, env);
		EXPECT_EQ(r.status, 0) << display;
		EXPECT_EQ(r.out, c.out) << display;
		EXPECT_EQ(r.err, "") << display;
	}
	EXPECT_FALSE(exists(dir / ".tonvalerc"));
	EXPECT_EQ(kernel.calls(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(startup, own_options, testing::ValuesIn(option_cases),
    case_name());

} // namespace
