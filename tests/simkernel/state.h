// State of the simulated sound kernel, shared by the preload library and
// simctl. The state lives in a text file so that every process under the
// preload, and the test driving them, sees the same mixer.
#ifndef SIMKERNEL_STATE_H
#define SIMKERNEL_STATE_H

#include <sys/soundcard.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace simkernel {

constexpr int nchannels = SOUND_MIXER_NRDEVICES;

struct channel_level {
	bool present = false;
	int left = 0;
	int right = 0;
};

struct mixer_node {
	std::string path;
	channel_level channels[nchannels];
	int recmask = 0;
	int recsrc = 0;
	// Keyed by the fail line's words, e.g. "open", "READ vol".
	std::map<std::string, int> fails;
	// DragonFly's busy flag: -1 without one, else clear (0) or set (1).
	// busy_drop clears it again right after every busy_drop-th open,
	// counted in busy_opens.
	int busy = -1;
	int busy_drop = 0;
	int busy_opens = 0;
	// The sound unit of the node in /dev/sndstat: empty caps without a
	// pcm line, else "play", "rec", "play/rec" or "none".
	std::string pcm_caps;
	std::string pcm_description;

	int devmask() const;
	int failure(const std::string &key) const;
	// An open or a close of a descriptor on the node; true when the
	// state changed and must be saved.
	bool busy_open();
	bool busy_close();
};

struct kernel_state {
	std::string log;
	std::vector<std::string> watches;
	std::vector<std::string> hides;
	std::vector<mixer_node> nodes;
	bool has_unit = false;
	int unit = 0;
	int unit_fail_read = 0;
	int unit_fail_write = 0;
	std::vector<std::pair<int, int>> unit_refuse;
	std::string sndstat_file;
	int sndstat_fail = 0;

	mixer_node *find_node(const std::string &path);
	int refusal(int value) const;
	// What a write of value to hw.snd.default_unit fails with, 0 if
	// nothing: the refusals first, then, once the state lists units, a
	// unit that does not exist or has no channel, as the kernel does.
	int unit_write_error(int value) const;
	// The text of /dev/sndstat built from the pcm lines; false without
	// any.
	bool sndstat_text(std::string &text) const;
};

// The unit number that a node's path ends in, or -1.
int node_unit(const std::string &path);

// Why a state could not be read; line is 0 for errors of the file itself.
struct state_error {
	int line = 0;
	std::string message;
};

int channel_index(const std::string &name);
// Decimal or 0x hex within [low, high]; the state file's number syntax.
bool parse_number(const std::string &word, long low, long high, int &value);
const char *channel_name(int index);
std::string errno_name(int error);

bool parse_state(const std::string &text, kernel_state &state,
    state_error &error);
std::string format_state(const kernel_state &state);

// Raw opens and closes: inside the preload library the libc names are
// our own interposers, so the library's own files must bypass them.
int raw_open(const char *path, int flags, int mode = 0);
int raw_close(int fd);
bool write_all(int fd, const std::string &data);

// Held by every locked_file of the process for as long as it lives. A
// child forked while a thread held the file lock would share the locked
// open file description and wait on itself; a fork handler taking this
// keeps forks out of the locked sections.
std::mutex &files_mutex();

// The state file opened and locked exclusively for as long as the object
// lives, so that a read-modify-write is atomic across processes.
class locked_file {
public:
	explicit locked_file(const char *path);
	~locked_file();
	locked_file(const locked_file &) = delete;
	locked_file &operator=(const locked_file &) = delete;

	// False when the file is missing or cannot be locked.
	bool is_open() const { return fd >= 0; }
	bool load(kernel_state &state, state_error &error);
	bool save(const kernel_state &state);
	// What the file was when loaded, to notice later rewrites cheaply.
	bool identity(struct stat &info) const;

private:
	std::lock_guard<std::mutex> hold;
	int fd;
};

} // namespace simkernel

#endif
