#include "state.h"

#include <sys/file.h>
#include <sys/syscall.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace simkernel {

namespace {

const char *const names[nchannels] = SOUND_DEVICE_NAMES;

struct named_errno {
	int value;
	const char *name;
};

const named_errno errno_names[] = {
	{ EPERM, "EPERM" },
	{ ENOENT, "ENOENT" },
	{ EINTR, "EINTR" },
	{ EIO, "EIO" },
	{ ENXIO, "ENXIO" },
	{ EBADF, "EBADF" },
	{ EAGAIN, "EAGAIN" },
	{ ENOMEM, "ENOMEM" },
	{ EACCES, "EACCES" },
	{ EFAULT, "EFAULT" },
	{ EBUSY, "EBUSY" },
	{ ENODEV, "ENODEV" },
	{ EINVAL, "EINVAL" },
	{ ENOTTY, "ENOTTY" },
	{ ENOSPC, "ENOSPC" },
	{ EROFS, "EROFS" },
	{ ENOSYS, "ENOSYS" },
	{ EOPNOTSUPP, "EOPNOTSUPP" },
};

// The requests a fail line may name besides READ and WRITE.
const char *const failable[] = {
	"open",
	"DEVMASK",
	"RECMASK",
	"RECSRC",
	"STEREODEVS",
	"CAPS",
	"WRITE_RECSRC",
};

using word_list = std::vector<std::string>;

struct parser {
	kernel_state &state;
	int node;
};

bool
parse_errno(const std::string &word, int &value)
{
	for (const auto &e : errno_names) {
		if (word == e.name) {
			value = e.value;
			return true;
		}
	}
	return parse_number(word, 1, INT_MAX, value);
}

std::string
bad_errno(const std::string &word)
{
	return "unknown errno '" + word + "'";
}

std::string
parse_level(const word_list &w, channel_level &level)
{
	if (!parse_number(w[2], 0, 255, level.left) ||
	    !parse_number(w[3], 0, 255, level.right))
		return "levels must be 0..255";
	level.present = true;
	return "";
}

std::string
on_log(parser &p, const word_list &w)
{
	p.state.log = w[1];
	return "";
}

std::string
on_watch(parser &p, const word_list &w)
{
	p.state.watches.push_back(w[1]);
	return "";
}

std::string
on_hide(parser &p, const word_list &w)
{
	p.state.hides.push_back(w[1]);
	return "";
}

std::string
on_node(parser &p, const word_list &w)
{
	if (p.state.find_node(w[1]))
		return "node '" + w[1] + "' given twice";
	p.state.nodes.emplace_back();
	p.state.nodes.back().path = w[1];
	p.node = static_cast<int>(p.state.nodes.size()) - 1;
	return "";
}

std::string
on_channel(parser &p, const word_list &w)
{
	int i = channel_index(w[1]);

	if (i < 0)
		return "unknown channel '" + w[1] + "'";
	return parse_level(w, p.state.nodes[p.node].channels[i]);
}

std::string
on_mask(int &mask, const word_list &w)
{
	if (!parse_number(w[1], 0, INT_MAX, mask))
		return "bad mask '" + w[1] + "'";
	return "";
}

std::string
on_recmask(parser &p, const word_list &w)
{
	return on_mask(p.state.nodes[p.node].recmask, w);
}

std::string
on_recsrc(parser &p, const word_list &w)
{
	return on_mask(p.state.nodes[p.node].recsrc, w);
}

bool
is_failable(const std::string &what)
{
	for (const char *f : failable) {
		if (what == f)
			return true;
	}
	return false;
}

std::string
on_fail(parser &p, const word_list &w)
{
	std::string key = w[1];
	bool by_channel = key == "READ" || key == "WRITE";
	int value;

	if (by_channel != (w.size() == 4))
		return "bad fail line";
	if (!by_channel && !is_failable(key))
		return "cannot fail '" + key + "'";
	if (by_channel) {
		if (channel_index(w[2]) < 0)
			return "unknown channel '" + w[2] + "'";
		key += " " + w[2];
	}
	if (!parse_errno(w.back(), value))
		return bad_errno(w.back());
	p.state.nodes[p.node].fails[key] = value;
	return "";
}

std::string
on_unit(parser &p, const word_list &w)
{
	if (!parse_number(w[1], INT_MIN, INT_MAX, p.state.unit))
		return "bad unit '" + w[1] + "'";
	p.state.has_unit = true;
	return "";
}

std::string
on_unit_fail(parser &p, const word_list &w)
{
	int *slot;

	if (w[1] == "read")
		slot = &p.state.unit_fail_read;
	else if (w[1] == "write")
		slot = &p.state.unit_fail_write;
	else
		return "unit-fail takes read or write";
	if (!parse_errno(w[2], *slot))
		return bad_errno(w[2]);
	return "";
}

std::string
on_unit_refuse(parser &p, const word_list &w)
{
	int value, error;

	if (!parse_number(w[1], INT_MIN, INT_MAX, value))
		return "bad unit '" + w[1] + "'";
	if (!parse_errno(w[2], error))
		return bad_errno(w[2]);
	p.state.unit_refuse.emplace_back(value, error);
	return "";
}

std::string
on_pcm(parser &p, const word_list &w)
{
	mixer_node &n = p.state.nodes[p.node];

	if (w[1] != "play" && w[1] != "rec" && w[1] != "play/rec" &&
	    w[1] != "none")
		return "pcm takes play, rec, play/rec or none";
	if (node_unit(n.path) < 0)
		return "node '" + n.path + "' has no unit number";
	n.pcm_caps = w[1];
	n.pcm_description = w[2];
	for (size_t i = 3; i < w.size(); i++)
		n.pcm_description += " " + w[i];
	return "";
}

std::string
on_sndstat_file(parser &p, const word_list &w)
{
	p.state.sndstat_file = w[1];
	return "";
}

std::string
on_sndstat_fail(parser &p, const word_list &w)
{
	if (!parse_errno(w[1], p.state.sndstat_fail))
		return bad_errno(w[1]);
	return "";
}

std::string
on_busy_number(int &slot, const word_list &w, long low, long high)
{
	if (!parse_number(w[1], low, high, slot))
		return "bad " + w[0] + " '" + w[1] + "'";
	return "";
}

std::string
on_busy_flag(parser &p, const word_list &w)
{
	return on_busy_number(p.state.nodes[p.node].busy, w, 0, 1);
}

std::string
on_busy_drop(parser &p, const word_list &w)
{
	return on_busy_number(p.state.nodes[p.node].busy_drop, w, 1, INT_MAX);
}

std::string
on_busy_opens(parser &p, const word_list &w)
{
	return on_busy_number(p.state.nodes[p.node].busy_opens, w, 0, INT_MAX);
}

struct keyword {
	const char *word;
	size_t min_args;
	size_t max_args;
	bool in_node;
	std::string (*handle)(parser &, const word_list &);
};

const keyword keywords[] = {
	{ "log", 1, 1, false, on_log },
	{ "watch", 1, 1, false, on_watch },
	{ "hide", 1, 1, false, on_hide },
	{ "node", 1, 1, false, on_node },
	{ "channel", 3, 3, true, on_channel },
	{ "recmask", 1, 1, true, on_recmask },
	{ "recsrc", 1, 1, true, on_recsrc },
	{ "fail", 2, 3, true, on_fail },
	{ "busy-flag", 1, 1, true, on_busy_flag },
	{ "busy-drop", 1, 1, true, on_busy_drop },
	{ "busy-opens", 1, 1, true, on_busy_opens },
	{ "unit", 1, 1, false, on_unit },
	{ "unit-fail", 2, 2, false, on_unit_fail },
	{ "unit-refuse", 2, 2, false, on_unit_refuse },
	{ "pcm", 2, 64, true, on_pcm },
	{ "sndstat-file", 1, 1, false, on_sndstat_file },
	{ "sndstat-fail", 1, 1, false, on_sndstat_fail },
};

// A word starting with '#' comments out the rest of its line.
word_list
split(const std::string &line)
{
	word_list words;
	size_t at = 0;

	for (;;) {
		at = line.find_first_not_of(" \t\r", at);
		if (at == std::string::npos || line[at] == '#')
			return words;
		size_t end = line.find_first_of(" \t\r", at);
		words.push_back(line.substr(at, end - at));
		at = end;
	}
}

std::string
parse_line(parser &p, const word_list &w)
{
	for (const auto &k : keywords) {
		if (w[0] != k.word)
			continue;
		size_t args = w.size() - 1;
		if (args < k.min_args || args > k.max_args)
			return std::string("wrong number of words for ") +
			    k.word;
		if (k.in_node && p.node < 0)
			return std::string(k.word) + " before any node";
		return k.handle(p, w);
	}
	return "unknown keyword '" + w[0] + "'";
}

std::string
hex(int value)
{
	char buf[16];

	snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(value));
	return buf;
}

void
format_busy(const mixer_node &n, std::string &out)
{
	if (n.busy < 0)
		return;
	out += "busy-flag " + std::to_string(n.busy) + "\n";
	if (n.busy_drop > 0)
		out += "busy-drop " + std::to_string(n.busy_drop) + "\n";
	if (n.busy_opens > 0)
		out += "busy-opens " + std::to_string(n.busy_opens) + "\n";
}

void
format_node(const mixer_node &n, std::string &out)
{
	out += "node " + n.path + "\n";
	for (int i = 0; i < nchannels; i++) {
		const channel_level &l = n.channels[i];
		if (l.present)
			out += std::string("channel ") + names[i] + " " +
			    std::to_string(l.left) + " " +
			    std::to_string(l.right) + "\n";
	}
	out += "recmask " + hex(n.recmask) + "\n";
	out += "recsrc " + hex(n.recsrc) + "\n";
	for (const auto &f : n.fails)
		out += "fail " + f.first + " " + errno_name(f.second) + "\n";
	format_busy(n, out);
	if (!n.pcm_caps.empty())
		out += "pcm " + n.pcm_caps + " " + n.pcm_description + "\n";
}

// FreeBSD's words for a unit's channels, as hw.snd.verbose 0 shows them.
std::string
sndstat_caps(const std::string &caps)
{
	return caps == "none" ? "mixer only" : caps;
}

} // namespace

int
mixer_node::devmask() const
{
	int mask = 0;

	for (int i = 0; i < nchannels; i++) {
		if (channels[i].present)
			mask |= 1 << i;
	}
	return mask;
}

int
mixer_node::failure(const std::string &key) const
{
	auto f = fails.find(key);

	// A clear busy flag fails every request, as DragonFly's mixer does.
	if (busy == 0 && key != "open")
		return EBADF;
	return f == fails.end() ? 0 : f->second;
}

bool
mixer_node::busy_open()
{
	if (busy < 0)
		return false;
	busy_opens++;
	busy = busy_drop > 0 && busy_opens % busy_drop == 0 ? 0 : 1;
	return true;
}

bool
mixer_node::busy_close()
{
	if (busy != 1)
		return false;
	busy = 0;
	return true;
}

mixer_node *
kernel_state::find_node(const std::string &path)
{
	for (auto &n : nodes) {
		if (n.path == path)
			return &n;
	}
	return nullptr;
}

int
kernel_state::refusal(int value) const
{
	for (const auto &r : unit_refuse) {
		if (r.first == value)
			return r.second;
	}
	return 0;
}

int
kernel_state::unit_write_error(int value) const
{
	bool listing = false;

	if (int error = refusal(value))
		return error;
	for (const auto &n : nodes) {
		if (n.pcm_caps.empty())
			continue;
		listing = true;
		if (node_unit(n.path) == value && n.pcm_caps != "none")
			return 0;
	}
	return listing ? EINVAL : 0;
}

bool
kernel_state::sndstat_text(std::string &text) const
{
	std::map<int, const mixer_node *> units;

	for (const auto &n : nodes) {
		if (!n.pcm_caps.empty())
			units[node_unit(n.path)] = &n;
	}
	if (units.empty())
		return false;
	text = "Installed devices:\n";
	for (const auto &u : units) {
		text += "pcm" + std::to_string(u.first) + ": <" +
		    u.second->pcm_description + "> (" +
		    sndstat_caps(u.second->pcm_caps) + ")";
		if (has_unit && unit == u.first)
			text += " default";
		text += "\n";
	}
	text += "No devices installed from userspace.\n";
	return true;
}

int
node_unit(const std::string &path)
{
	size_t digits = path.find_last_not_of("0123456789") + 1;
	int unit;

	if (digits == path.size() ||
	    !parse_number(path.substr(digits), 0, INT_MAX, unit))
		return -1;
	return unit;
}

int
channel_index(const std::string &name)
{
	for (int i = 0; i < nchannels; i++) {
		if (name == names[i])
			return i;
	}
	return -1;
}

const char *
channel_name(int index)
{
	return names[index];
}

std::string
errno_name(int error)
{
	for (const auto &e : errno_names) {
		if (e.value == error)
			return e.name;
	}
	return std::to_string(error);
}

bool
parse_number(const std::string &word, long low, long high, int &value)
{
	const char *s = word.c_str();
	bool negative = *s == '-';
	int base = 10;
	char *end;

	if (negative)
		s++;
	if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		base = 16;
		s += 2;
	}
	// strtoul would take blanks, a second sign and octal.
	if (!isxdigit(static_cast<unsigned char>(*s)))
		return false;
	errno = 0;
	unsigned long magnitude = strtoul(s, &end, base);
	if (*end != '\0' || errno != 0 || magnitude > LONG_MAX)
		return false;
	long v = static_cast<long>(magnitude);
	if (negative)
		v = -v;
	if (v < low || v > high)
		return false;
	value = static_cast<int>(v);
	return true;
}

bool
parse_state(const std::string &text, kernel_state &state, state_error &error)
{
	parser p{ state, -1 };
	size_t at = 0;

	state = kernel_state();
	for (int line = 1; at < text.size(); line++) {
		size_t end = text.find('\n', at);
		if (end == std::string::npos)
			end = text.size();
		word_list w = split(text.substr(at, end - at));
		at = end + 1;
		if (w.empty())
			continue;
		std::string message = parse_line(p, w);
		if (!message.empty()) {
			error.line = line;
			error.message = message;
			return false;
		}
	}
	return true;
}

std::string
format_state(const kernel_state &state)
{
	std::string out = "# simkernel state\n";

	if (!state.log.empty())
		out += "log " + state.log + "\n";
	for (const auto &w : state.watches)
		out += "watch " + w + "\n";
	for (const auto &h : state.hides)
		out += "hide " + h + "\n";
	if (state.has_unit)
		out += "unit " + std::to_string(state.unit) + "\n";
	if (state.unit_fail_read)
		out += "unit-fail read " + errno_name(state.unit_fail_read) +
		    "\n";
	if (state.unit_fail_write)
		out += "unit-fail write " + errno_name(state.unit_fail_write) +
		    "\n";
	for (const auto &r : state.unit_refuse)
		out += "unit-refuse " + std::to_string(r.first) + " " +
		    errno_name(r.second) + "\n";
	if (!state.sndstat_file.empty())
		out += "sndstat-file " + state.sndstat_file + "\n";
	if (state.sndstat_fail)
		out += "sndstat-fail " + errno_name(state.sndstat_fail) + "\n";
	for (const auto &n : state.nodes)
		format_node(n, out);
	return out;
}

int
raw_open(const char *path, int flags, int mode)
{
	return static_cast<int>(
	    syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int
raw_close(int fd)
{
	return static_cast<int>(syscall(SYS_close, fd));
}

bool
write_all(int fd, const std::string &data)
{
	size_t done = 0;

	while (done < data.size()) {
		ssize_t n = write(fd, data.data() + done, data.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += static_cast<size_t>(n);
	}
	return true;
}

std::mutex &
files_mutex()
{
	static std::mutex m;
	return m;
}

locked_file::locked_file(const char *path)
    : hold(files_mutex()), fd(raw_open(path, O_RDWR | O_CLOEXEC))
{
	if (fd < 0)
		return;
	while (flock(fd, LOCK_EX) < 0) {
		if (errno != EINTR) {
			raw_close(fd);
			fd = -1;
			return;
		}
	}
}

locked_file::~locked_file()
{
	// Closing the descriptor drops the lock.
	if (fd >= 0)
		raw_close(fd);
}

bool
locked_file::load(kernel_state &state, state_error &error)
{
	std::string text;
	char buf[4096];
	off_t at = 0;
	ssize_t n;

	while ((n = pread(fd, buf, sizeof buf, at)) != 0) {
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			error.line = 0;
			error.message = "cannot read the state";
			return false;
		}
		text.append(buf, static_cast<size_t>(n));
		at += n;
	}
	return parse_state(text, state, error);
}

bool
locked_file::save(const kernel_state &state)
{
	return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 &&
	    write_all(fd, format_state(state));
}

bool
locked_file::identity(struct stat &info) const
{
	return fstat(fd, &info) == 0;
}

} // namespace simkernel
