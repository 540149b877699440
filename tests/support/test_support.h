// What the tests share: scratch directories, whole-file reads and writes,
// the simulated kernel's state and log, and running the real program.
#ifndef TONVALE_TESTS_TEST_SUPPORT_H
#define TONVALE_TESTS_TEST_SUPPORT_H

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Names each row of a table of cases by its name field:
// INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(cases), case_name()).
struct case_name {
	template <typename Info> std::string operator()(const Info &info) const
	{
		return std::string(info.param.name);
	}
};

// A fresh directory under TMPDIR, removed with everything in it.
class scratch_dir {
public:
	scratch_dir();
	~scratch_dir();
	scratch_dir(const scratch_dir &) = delete;
	scratch_dir &operator=(const scratch_dir &) = delete;
	const std::string &path() const { return path_; }
	std::string operator/(const std::string &name) const;

private:
	std::string path_;
};

// The name that err(3) and warn(3) put before their messages here.
const char *progname();

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
bool exists(const std::string &path);

// The simulated kernel of the test process. Its state file is the one
// named by SIMKERNEL_STATE; each test writes the whole state it needs.
class simulated_kernel {
public:
	simulated_kernel();
	// Replaces the state; a "log" line is added in front.
	void set(const std::string &state) const;
	// The log since the last set(), one call per entry, with the
	// descriptor numbers taken out of the open and close lines.
	std::vector<std::string> calls() const;
	std::string log_path() const { return log_; }
	std::string state_path() const { return state_; }

private:
	std::string state_, log_;
};

struct program_run {
	int status; // exit status, or 128 + signal
	std::string out, err;
	// Open descriptors after one second and at the end, when asked for.
	int early_fds = -1, late_fds = -1;
};

// How long a program that does not end by itself runs: running() is called
// with its pid every 100 ms, and the program is ended with SIGTERM once it
// returns false. uid, when not -1, is the user it runs as.
struct run_limits {
	std::function<bool(pid_t, int tenths)> running;
	uid_t uid = (uid_t)-1;
	bool count_fds = false;
};

// Runs the built program with exactly the environment given plus the
// simulated kernel's variables, and waits for it.
program_run run_program(const std::vector<std::string> &args,
    const std::map<std::string, std::string> &env,
    const run_limits &limits = run_limits());

// Closes the program's error dialogs, the shown windows titled "Tonvale",
// on the X display in DISPLAY with Return, as a user would: true when
// there was one.
bool answer_dialogs();

#endif
