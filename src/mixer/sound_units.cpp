#include "mixer/sound_units.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

// The kernel's descriptions are short; a longer one is no unit of its list.
enum { DESCRIPTION_LIMIT = 128 };

// Owns the descriptor on /dev/sndstat for one reading of it.
class sndstat_fd {
public:
	sndstat_fd()
	    : fd_(open("/dev/sndstat", O_RDONLY | O_NONBLOCK | O_CLOEXEC))
	{
	}
	~sndstat_fd()
	{
		if (fd_ >= 0)
			close(fd_);
	}
	sndstat_fd(const sndstat_fd &) = delete;
	sndstat_fd &operator=(const sndstat_fd &) = delete;
	int get() const { return fd_; }

private:
	int fd_;
};

static bool
is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// The capabilities in the line's last parentheses: "play", "rec",
// "play/rec", "play/rec simplex" or "mixer only"; with hw.snd.verbose set,
// counts such as "1p:1v/1r:1v"; from older kernels "1p/1r/4v channels
// duplex default". A unit can play when it has a play channel.
static bool
can_play(std::string_view caps)
{
	size_t digits = 0;
	bool some = false;

	if (caps.substr(0, 4) == "play")
		return true;
	while (digits < caps.size() && is_digit(caps[digits]))
		some |= caps[digits++] != '0';
	return some && digits < caps.size() && caps[digits] == 'p';
}

// A description shown as a menu item: printable, not empty, not huge.
static bool
is_description(std::string_view text)
{
	if (text.empty() || text.size() > DESCRIPTION_LIMIT)
		return false;
	for (char c : text) {
		if ((unsigned char)c < ' ' || c == 0x7f)
			return false;
	}
	return true;
}

// "pcm0: <Realtek ALC892 (Analog)> (play/rec) default"; with hw.snd.verbose
// set, the driver's status stands between the description and the
// capabilities: "pcm0: <...> on hdaa0 (1p:1v/1r:1v) default".
static bool
parse_unit_line(std::string_view line, sound_unit &found)
{
	size_t colon = line.find(':');
	std::string_view number, rest, caps;
	size_t close, open, shut;

	if (line.substr(0, 3) != "pcm" || colon == std::string_view::npos)
		return false;
	number = line.substr(3, colon - 3);
	// Nine digits stay within an int.
	if (number.empty() || number.size() > 9)
		return false;
	for (char c : number) {
		if (!is_digit(c))
			return false;
	}
	rest = line.substr(colon + 1);
	if (rest.substr(0, 2) != " <" ||
	    (close = rest.rfind('>')) == std::string_view::npos || close < 2)
		return false;
	open = rest.rfind('(');
	if (open == std::string_view::npos || open < close ||
	    (shut = rest.find(')', open)) == std::string_view::npos)
		return false;
	caps = rest.substr(open + 1, shut - open - 1);
	if (!can_play(caps) || !is_description(rest.substr(2, close - 2)))
		return false;
	found.unit = 0;
	for (char c : number)
		found.unit = found.unit * 10 + (c - '0');
	found.label = "pcm" + std::string(number) + ": " +
	    std::string(rest.substr(2, close - 2));
	return true;
}

static bool
listed(const std::vector<sound_unit> &units, int unit)
{
	for (const auto &u : units) {
		if (u.unit == unit)
			return true;
	}
	return false;
}

// Only the kernel's own list counts: FreeBSD follows it with the devices
// that programs such as virtual_oss announce, which no value of
// hw.snd.default_unit selects, and hw.snd.verbose adds lines of channel
// details (indented) and of file versions (under a heading of their own).
std::vector<sound_unit>
parse_sound_units(const char *text, size_t len)
{
	std::string_view all(text, len), line;
	std::vector<sound_unit> units;
	bool in_list = false;
	sound_unit found;

	while (!all.empty()) {
		size_t end = all.find('\n');
		line = all.substr(0, end);
		all = end == std::string_view::npos ? "" : all.substr(end + 1);
		if (line.empty() || line[0] == '\t' || line[0] == ' ')
			continue;
		if (line.back() == ':' && line.substr(0, 3) != "pcm")
			in_list = line == "Installed devices:";
		else if (in_list && parse_unit_line(line, found) &&
		    !listed(units, found.unit))
			units.push_back(found);
	}
	return units;
}

// A text cut at the limit ends with a part of a line, which is left out.
std::vector<sound_unit>
read_sound_units()
{
	sndstat_fd fd;
	std::string text;
	char buf[4096];
	ssize_t n;

	if (fd.get() < 0)
		return {};
	while (text.size() < SNDSTAT_LIMIT) {
		n = read(fd.get(), buf,
		    std::min(sizeof buf, SNDSTAT_LIMIT - text.size()));
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno != EAGAIN)
			return {};
		if (n <= 0)
			return parse_sound_units(text.data(), text.size());
		text.append(buf, (size_t)n);
	}
	return parse_sound_units(text.data(), text.rfind('\n') + 1);
}
