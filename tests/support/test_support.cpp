#include "test_support.h"

#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>

#include <err.h>
#include <errno.h>
#include <dirent.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

scratch_dir::scratch_dir()
{
	const char *tmp = getenv("TMPDIR");
	std::string templ = std::string(tmp != NULL ? tmp : "/tmp") +
	    "/tonvale-test.XXXXXX";

	if (mkdtemp(&templ[0]) == NULL)
		err(1, "mkdtemp");
	path_ = templ;
}

static int
remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
	return remove(path);
}

scratch_dir::~scratch_dir()
{
	nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string
scratch_dir::operator/(const std::string &name) const
{
	return path_ + "/" + name;
}

const char *
progname()
{
#ifdef __GLIBC__
	return program_invocation_short_name;
#else
	return getprogname();
#endif
}

std::string
read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;

	text << in.rdbuf();
	return text.str();
}

void
write_file(const std::string &path, const std::string &text)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);

	out << text;
	if (!out.flush())
		errx(1, "cannot write %s", path.c_str());
}

bool
exists(const std::string &path)
{
	struct stat st;

	return lstat(path.c_str(), &st) == 0;
}

simulated_kernel::simulated_kernel()
{
	const char *state = getenv("SIMKERNEL_STATE");

	if (state == NULL)
		errx(1, "SIMKERNEL_STATE is not set: run the tests with ctest");
	state_ = state;
	log_ = state_ + ".log";
}

void
simulated_kernel::set(const std::string &state) const
{
	std::string temp = state_ + ".new";

	write_file(temp, "log " + log_ + "\n" + state);
	if (rename(temp.c_str(), state_.c_str()) == -1)
		err(1, "rename %s", temp.c_str());
	unlink(log_.c_str());
}

std::vector<std::string>
simulated_kernel::calls() const
{
	static const std::regex fd_number("^(open .* = |close .* )[0-9]+$");
	std::istringstream log(read_file(log_));
	std::vector<std::string> lines;
	std::string line;

	while (std::getline(log, line))
		lines.push_back(std::regex_replace(line, fd_number, "$1N"));
	return lines;
}

static int
count_fds_once(const std::string &dir)
{
	DIR *d = opendir(dir.c_str());
	int n = 0;

	if (d == NULL)
		return -1;
	while (struct dirent *e = readdir(d))
		n += e->d_name[0] != '.';
	closedir(d);
	return n;
}

// The device is open for a moment several times a second: the fewest of a
// few looks is what the program holds.
static int
count_fds(pid_t pid)
{
	std::string dir = "/proc/" + std::to_string(pid) + "/fd";
	int fewest = count_fds_once(dir);

	for (int i = 0; i < 4; i++) {
		usleep(5000);
		fewest = std::min(fewest, count_fds_once(dir));
	}
	return fewest;
}

// Lets the program run as long as limits say, then ends it.
static int
wait_for_program(pid_t pid, const run_limits &limits, program_run *run)
{
	int status;

	for (int tenths = 0; limits.running; tenths++) {
		if (waitpid(pid, &status, WNOHANG) == pid)
			return status;
		if (limits.count_fds && tenths == 10)
			run->early_fds = count_fds(pid);
		if (!limits.running(pid, tenths)) {
			if (limits.count_fds)
				run->late_fds = count_fds(pid);
			kill(pid, SIGTERM);
			break;
		}
		usleep(100000);
	}
	waitpid(pid, &status, 0);
	return status;
}

static std::string
drain(int fd)
{
	std::string text;
	char buf[4096];
	ssize_t n;

	while ((n = read(fd, buf, sizeof buf)) > 0)
		text.append(buf, (size_t)n);
	close(fd);
	return text;
}

// The variables of the test's own environment that the program inherits
// unless the test gives them.
static const char *const inherited[] = {
	"SIMKERNEL_STATE",
	"LD_PRELOAD",
	"TMPDIR",
	"XAUTHORITY",
	"LSAN_OPTIONS",
	"UBSAN_OPTIONS",
};

// Makes the child uid, with no supplementary groups; false when that fails.
static bool
become(uid_t uid)
{
	return setgroups(0, NULL) != -1 && setgid(uid) != -1 &&
	    setuid(uid) != -1;
}

bool
answer_dialogs()
{
	return system("found=1; for w in $(xdotool search --onlyvisible "
		      "--name '^Tonvale$'); do xprop -id $w WM_NAME | "
		      "grep -q '= \"Tonvale\"$' && xdotool key --window $w "
		      "Return && found=0; done >/dev/null 2>&1; "
		      "exit $found") == 0;
}

program_run
run_program(const std::vector<std::string> &args,
    const std::map<std::string, std::string> &env, const run_limits &limits)
{
	std::map<std::string, std::string> all = env;
	std::vector<std::string> envs;
	std::vector<char *> argv, envp;
	int out[2], errp[2], status;
	program_run run;
	pid_t pid;

	for (const char *name : inherited)
		if (getenv(name) != NULL && all.count(name) == 0)
			all[name] = getenv(name);
	for (const auto &kv : all)
		envs.push_back(kv.first + "=" + kv.second);
	for (auto &e : envs)
		envp.push_back(&e[0]);
	envp.push_back(NULL);
	for (const auto &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(NULL);
	if (pipe(out) == -1 || pipe(errp) == -1)
		err(1, "pipe");
	if ((pid = fork()) == -1)
		err(1, "fork");
	if (pid == 0) {
		dup2(out[1], 1);
		dup2(errp[1], 2);
		close(out[0]);
		close(errp[0]);
		if (limits.uid != (uid_t)-1 && !become(limits.uid))
			_exit(126);
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	close(out[1]);
	close(errp[1]);
	status = wait_for_program(pid, limits, &run);
	// The outputs stay far below a pipe's capacity, so the child never
	// waits for them to be read.
	run.out = drain(out[0]);
	run.err = drain(errp[0]);
	if (WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	else
		run.status = 128 + WTERMSIG(status);
	return run;
}
