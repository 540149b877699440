// A sound kernel for the tests, loaded with LD_PRELOAD: mixer nodes
// and hw.snd.default_unit as described by the state file that
// SIMKERNEL_STATE names. Everything else goes to the real libc.

// The fortified and large-file headers turn open() and friends into
// inline wrappers or renames, and this file must define the plain names.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include "state.h"

#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sysexits.h>
#include <unistd.h>
#include <unordered_map>

#define INTERPOSE extern "C" __attribute__((visibility("default")))

// glibc declares ioctl noexcept, and a definition must say the same.
#ifdef __GLIBC__
#define IOCTL_NOEXCEPT noexcept
#else
#define IOCTL_NOEXCEPT
#endif

using namespace simkernel;

namespace {

const char unit_name[] = "hw.snd.default_unit";
const char sndstat_path[] = "/dev/sndstat";

// What the last look at the state file found, to route opens cheaply.
struct route_filter {
	bool valid = false;
	dev_t dev = 0;
	ino_t ino = 0;
	off_t size = 0;
	struct timespec mtime = {};
	struct timespec ctime = {};
	std::vector<std::string> nodes;
	std::vector<std::string> watches;
	std::vector<std::string> hides;
};

struct node_descriptor {
	std::string path;
	dev_t rdev;
};

enum class route { pass, watch, hide, simulate };

// The outcome of one simulated call and the tail of its log line.
struct reply {
	int rc = 0;
	int error = 0;
	bool changed = false;
	std::string text;
};

// Guards the filter and the descriptor table. It may be taken while the
// state file is locked, never the other way round.
std::mutex guard;

void
hold_all()
{
	files_mutex().lock();
	guard.lock();
}

void
release_all()
{
	guard.unlock();
	files_mutex().unlock();
}

// Never destroyed: interposed calls may come from other libraries'
// destructors after ours would have run.
route_filter &
filter()
{
	static route_filter *f = new route_filter;
	return *f;
}

std::unordered_map<int, node_descriptor> &
descriptors()
{
	static auto *d = new std::unordered_map<int, node_descriptor>;
	return *d;
}

template <typename F>
F
real(const char *name)
{
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The types of the libc functions that more than one interposer passes to.
using open_fn = int (*)(const char *, int, ...);
using open_2_fn = int (*)(const char *, int);
using openat_fn = int (*)(int, const char *, int, ...);
using openat_2_fn = int (*)(int, const char *, int);
using fopen_fn = FILE *(*)(const char *, const char *);
using ioctl_fn = int (*)(int, unsigned long, ...);
using close_fn = int (*)(int);

// The libc functions that the interposers pass to.
struct passes {
	open_fn open = real<open_fn>("open");
	open_fn open64 = real<open_fn>("open64");
	open_2_fn open_2 = real<open_2_fn>("__open_2");
	open_2_fn open64_2 = real<open_2_fn>("__open64_2");
	openat_fn openat = real<openat_fn>("openat");
	openat_fn openat64 = real<openat_fn>("openat64");
	openat_2_fn openat_2 = real<openat_2_fn>("__openat_2");
	openat_2_fn openat64_2 = real<openat_2_fn>("__openat64_2");
	fopen_fn fopen = real<fopen_fn>("fopen");
	fopen_fn fopen64 = real<fopen_fn>("fopen64");
	ioctl_fn ioctl = real<ioctl_fn>("ioctl");
	close_fn close = real<close_fn>("close");
};

// Looked up on first use, which may come from another library's
// constructor before ours has run.
const passes &
libc()
{
	static const passes p;
	return p;
}

// A child must not inherit a mutex locked by another thread, nor the
// state file locked: spawning children open and close descriptors
// before exec. Nor may it come while another thread is inside the first
// use of a function-local static, for which it would wait for ever: the
// ones that every call takes are made here, as the library loads, before
// any thread runs.
__attribute__((constructor)) void
guard_forks()
{
	libc();
	filter();
	descriptors();
	pthread_atfork(hold_all, release_all, release_all);
}

// Restores errno on scope exit, so routing leaves no trace in it.
class keep_errno {
public:
	keep_errno() : saved(errno) {}
	~keep_errno() { errno = saved; }

private:
	int saved;
};

// The eight-byte counter in the file that SIMKERNEL_CLOCK names, mapped
// once per process; null without one.
uint64_t *
map_clock()
{
	const char *path = getenv("SIMKERNEL_CLOCK");
	void *counter = MAP_FAILED;

	if (!path)
		return nullptr;
	int fd = raw_open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return nullptr;
	if (ftruncate(fd, sizeof(uint64_t)) == 0)
		counter = mmap(nullptr, sizeof(uint64_t),
		    PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	raw_close(fd);
	if (counter == MAP_FAILED)
		return nullptr;
	return static_cast<uint64_t *>(counter);
}

// Adds the time a simulated call takes, in nanoseconds, to the clock, so
// that a benchmark can take out what a real kernel would not spend.
class stopwatch {
public:
	stopwatch() { clock_gettime(CLOCK_MONOTONIC, &start); }
	~stopwatch()
	{
		keep_errno keep;
		static uint64_t *const counter = map_clock();
		struct timespec end;
		uint64_t spent;

		if (!counter)
			return;
		clock_gettime(CLOCK_MONOTONIC, &end);
		spent = (end.tv_sec - start.tv_sec) * 1000000000ull +
		    end.tv_nsec - start.tv_nsec;
		__atomic_add_fetch(counter, spent, __ATOMIC_RELAXED);
	}
	stopwatch(const stopwatch &) = delete;
	stopwatch &operator=(const stopwatch &) = delete;

private:
	struct timespec start;
};

const char *
state_path()
{
	return getenv("SIMKERNEL_STATE");
}

[[noreturn]] void
die(const state_error &e)
{
	std::string where = state_path();

	if (e.line > 0)
		where += ":" + std::to_string(e.line);
	write_all(STDERR_FILENO,
	    "simkernel: " + where + ": " + e.message + "\n");
	_exit(EX_CONFIG);
}

// A broken state file is a broken test: stop it loudly.
void
load_or_die(locked_file &file, kernel_state &state)
{
	state_error e;

	if (!file.load(state, e))
		die(e);
}

bool
same_time(const struct timespec &a, const struct timespec &b)
{
	return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool
unchanged(const route_filter &f, const struct stat &st)
{
	return f.valid && f.dev == st.st_dev && f.ino == st.st_ino &&
	    f.size == st.st_size && same_time(f.mtime, st.st_mtim) &&
	    same_time(f.ctime, st.st_ctim);
}

route_filter
load_filter(const char *path)
{
	locked_file file(path);
	kernel_state state;
	struct stat st;
	route_filter f;

	if (!file.is_open() || !file.identity(st))
		return f;
	load_or_die(file, state);
	f.valid = true;
	f.dev = st.st_dev;
	f.ino = st.st_ino;
	f.size = st.st_size;
	f.mtime = st.st_mtim;
	f.ctime = st.st_ctim;
	for (const auto &n : state.nodes)
		f.nodes.push_back(n.path);
	f.watches = state.watches;
	f.hides = state.hides;
	return f;
}

// No host's real mixer may answer in place of a simulated one.
bool
looks_like_mixer(const char *path)
{
	const char *slash = strrchr(path, '/');
	const char *base = slash ? slash + 1 : path;

	return strncmp(base, "mixer", 5) == 0;
}

bool
has_prefix(const char *path, const std::string &prefix)
{
	return strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

route
route_in(const route_filter &f, const char *path)
{
	if (!f.valid)
		return route::pass;
	if (looks_like_mixer(path) || strcmp(path, sndstat_path) == 0)
		return route::simulate;
	for (const auto &n : f.nodes) {
		if (n == path)
			return route::simulate;
	}
	for (const auto &h : f.hides) {
		if (has_prefix(path, h))
			return route::hide;
	}
	for (const auto &w : f.watches) {
		if (has_prefix(path, w))
			return route::watch;
	}
	return route::pass;
}

// Costs one stat() while the state file stays as it was. The guard is
// let go while the state file is locked, to keep the order of the two.
route
route_of(const char *path)
{
	keep_errno keep;
	const char *state = state_path();
	struct stat st;

	if (!path || !state || stat(state, &st) < 0)
		return route::pass;
	std::unique_lock<std::mutex> hold(guard);
	if (!unchanged(filter(), st)) {
		hold.unlock();
		route_filter fresh = load_filter(state);
		hold.lock();
		filter() = fresh;
	}
	return route_in(filter(), path);
}

void
append_log(const kernel_state &state, const std::string &line)
{
	if (state.log.empty())
		return;
	int fd = raw_open(state.log.c_str(),
	    O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return;
	write_all(fd, line + "\n");
	raw_close(fd);
}

std::string
outcome(int rc, int error)
{
	if (rc < 0)
		return "-1 " + errno_name(error);
	return std::to_string(rc);
}

std::string
hex(unsigned long value, int digits)
{
	char buf[32];

	snprintf(buf, sizeof buf, "0x%0*lx", digits, value);
	return buf;
}

std::string
word(int value)
{
	return hex(static_cast<unsigned>(value), 8);
}

// A descriptor of ours closed behind our back may be reused: drop it.
void
forget(int fd)
{
	if (fd < 0)
		return;
	std::lock_guard<std::mutex> hold(guard);
	descriptors().erase(fd);
}

void
remember(int fd, const std::string &path)
{
	struct stat st;

	if (fstat(fd, &st) < 0)
		return;
	std::lock_guard<std::mutex> hold(guard);
	descriptors()[fd] = node_descriptor{ path, st.st_rdev };
}

bool
node_of(int fd, std::string &path)
{
	keep_errno keep;
	struct stat st;
	std::lock_guard<std::mutex> hold(guard);
	auto &table = descriptors();
	auto d = table.find(fd);

	if (d == table.end())
		return false;
	if (fstat(fd, &st) < 0 || !S_ISCHR(st.st_mode) ||
	    st.st_rdev != d->second.rdev) {
		table.erase(d);
		return false;
	}
	path = d->second.path;
	return true;
}

bool
take_node(int fd, std::string &path)
{
	std::lock_guard<std::mutex> hold(guard);
	auto &table = descriptors();
	auto d = table.find(fd);

	if (d == table.end())
		return false;
	path = d->second.path;
	table.erase(d);
	return true;
}

// Logs a watched open, or one of a hidden path as "hide PATH".
void
log_watch(const char *path, const char *what = "watch ")
{
	keep_errno keep;
	locked_file file(state_path());
	kernel_state state;

	if (!file.is_open())
		return;
	load_or_die(file, state);
	append_log(state, std::string(what) + path);
}

// A hidden path does not exist, as far as the program can tell.
int
hidden(const char *path)
{
	log_watch(path, "hide ");
	errno = ENOENT;
	return -1;
}

// Status flags worth keeping on the stand-in descriptor.
int
node_flags(int flags)
{
	return O_RDWR | (flags & (O_CLOEXEC | O_NONBLOCK));
}

// A descriptor that reads text: an unlinked file of its own, since a pipe
// would hold no more than its buffer.
int
text_descriptor(const std::string &text, int flags)
{
	static std::atomic<unsigned> made{ 0 };
	const char *dir = getenv("TMPDIR");
	std::string path = std::string(dir && *dir ? dir : "/tmp") +
	    "/simkernel-sndstat." + std::to_string(getpid()) + "." +
	    std::to_string(made++);
	int fd = raw_open(path.c_str(),
	    O_RDWR | O_CREAT | O_EXCL | (flags & O_CLOEXEC), 0600);

	if (fd < 0)
		return -1;
	unlink(path.c_str());
	if (!write_all(fd, text) || lseek(fd, 0, SEEK_SET) != 0) {
		raw_close(fd);
		errno = EIO;
		return -1;
	}
	return fd;
}

// /dev/sndstat as the state has it: the file sndstat-file names, else the
// text of the pcm lines; without either it does not exist.
int
sndstat_descriptor(const kernel_state &state, int flags, int &error)
{
	std::string text;
	int fd;

	if (state.sndstat_fail) {
		error = state.sndstat_fail;
		return -1;
	}
	if (!state.sndstat_file.empty())
		fd = raw_open(state.sndstat_file.c_str(),
		    O_RDONLY | (flags & (O_CLOEXEC | O_NONBLOCK)));
	else if (state.sndstat_text(text))
		fd = text_descriptor(text, flags);
	else
		fd = -1, errno = ENOENT;
	error = errno;
	return fd;
}

// A node's stand-in descriptor, on /dev/null; true when the open changed
// the state, which must then be saved.
bool
node_descriptor(kernel_state &state, const char *path, int flags, int &fd,
    int &error)
{
	mixer_node *n = state.find_node(path);

	fd = -1;
	error = ENOENT;
	if (n && n->failure("open")) {
		error = n->failure("open");
	} else if (n) {
		fd = raw_open("/dev/null", node_flags(flags));
		error = errno;
	}
	return fd >= 0 && n->busy_open();
}

// False when the state file has gone and the open must pass through.
bool
open_locked(const char *path, int flags, int &fd, int &error)
{
	stopwatch watch;
	locked_file file(state_path());
	kernel_state state;

	if (!file.is_open())
		return false;
	load_or_die(file, state);
	if (strcmp(path, sndstat_path) == 0)
		fd = sndstat_descriptor(state, flags, error);
	else if (node_descriptor(state, path, flags, fd, error))
		file.save(state);
	append_log(state,
	    std::string("open ") + path + " = " + outcome(fd, error));
	return true;
}

// The descriptor is remembered only once the state file is unlocked.
template <typename Pass>
int
open_node(const char *path, int flags, Pass pass)
{
	int fd, error;

	if (!open_locked(path, flags, fd, error))
		return pass();
	if (fd >= 0)
		remember(fd, path);
	else
		errno = error;
	return fd;
}

int
missing()
{
	errno = ENOSYS;
	return -1;
}

template <typename Pass>
int
intercept_open(const char *path, int flags, Pass pass)
{
	switch (route_of(path)) {
	case route::simulate:
		return open_node(path, flags, pass);
	case route::watch:
		log_watch(path);
		break;
	case route::hide:
		return hidden(path);
	case route::pass:
		break;
	}
	int fd = pass();
	forget(fd);
	return fd;
}

// Opens through the libc function fn, whose arguments are args.
template <typename Fn, typename... Args>
int
open_through(Fn fn, const char *path, int flags, Args... args)
{
	return intercept_open(path, flags,
	    [=] { return fn ? fn(args...) : missing(); });
}

FILE *
intercept_fopen(fopen_fn pass, const char *path, const char *mode)
{
	switch (route_of(path)) {
	case route::watch:
		log_watch(path);
		break;
	case route::hide:
		hidden(path);
		return nullptr;
	default:
		break;
	}
	if (!pass) {
		errno = ENOSYS;
		return nullptr;
	}
	FILE *fp = pass(path, mode);
	if (fp)
		forget(fileno(fp));
	return fp;
}

int
mode_of(int flags, va_list ap)
{
#ifdef O_TMPFILE
	if ((flags & O_TMPFILE) == O_TMPFILE)
		return va_arg(ap, int);
#endif
	if (flags & O_CREAT)
		return va_arg(ap, int);
	return 0;
}

reply
fail(int error, const std::string &text)
{
	reply r;

	r.rc = -1;
	r.error = error;
	r.text = text + " = -1 " + errno_name(error);
	return r;
}

reply
succeed(const std::string &text)
{
	reply r;

	r.text = text;
	return r;
}

// The requests that only read a node-wide mask.
struct mask_query {
	unsigned long request;
	const char *name;
	int (*value)(const mixer_node &);
};

const mask_query queries[] = {
	{ SOUND_MIXER_READ_DEVMASK, "DEVMASK",
	    [](const mixer_node &n) { return n.devmask(); } },
	{ SOUND_MIXER_READ_RECMASK, "RECMASK",
	    [](const mixer_node &n) { return n.recmask; } },
	{ SOUND_MIXER_READ_RECSRC, "RECSRC",
	    [](const mixer_node &n) { return n.recsrc; } },
	{ SOUND_MIXER_READ_STEREODEVS, "STEREODEVS",
	    [](const mixer_node &n) { return n.devmask(); } },
	{ SOUND_MIXER_READ_CAPS, "CAPS", [](const mixer_node &) { return 0; } },
};

reply
query(const mixer_node &n, const mask_query &q, int *arg)
{
	if (!arg)
		return fail(EFAULT, q.name);
	if (int error = n.failure(q.name))
		return fail(error, q.name);
	*arg = q.value(n);
	return succeed(std::string(q.name) + " = " + word(*arg));
}

reply
read_level(const mixer_node &n, int channel, int *arg)
{
	std::string name = channel_name(channel);
	std::string text = "READ(" + name + ")";
	const channel_level &l = n.channels[channel];

	if (!arg)
		return fail(EFAULT, text);
	if (int error = n.failure("READ " + name))
		return fail(error, text);
	if (!l.present)
		return fail(EINVAL, text);
	*arg = l.left | l.right << 8;
	return succeed(text + " = " + word(*arg));
}

reply
write_level(mixer_node &n, int channel, int *arg)
{
	std::string name = channel_name(channel);
	std::string text = "WRITE(" + name + ")";
	channel_level &l = n.channels[channel];

	if (!arg)
		return fail(EFAULT, text);
	text += " " + word(*arg);
	if (int error = n.failure("WRITE " + name))
		return fail(error, text);
	if (!l.present)
		return fail(EINVAL, text);
	l.left = *arg & 0xff;
	l.right = (*arg >> 8) & 0xff;
	// OSS answers with the level it kept.
	*arg = l.left | l.right << 8;
	reply r = succeed(text + " = 0");
	r.changed = true;
	return r;
}

reply
write_recsrc(mixer_node &n, int *arg)
{
	std::string text = "WRITE_RECSRC";

	if (!arg)
		return fail(EFAULT, text);
	text += " " + word(*arg);
	if (int error = n.failure("WRITE_RECSRC"))
		return fail(error, text);
	n.recsrc = *arg;
	reply r = succeed(text + " = 0");
	r.changed = true;
	return r;
}

reply
simulate_ioctl(mixer_node &n, unsigned long request, int *arg)
{
	// Like the kernel, which takes the request as a 32-bit command.
	request = static_cast<unsigned int>(request);
	for (const auto &q : queries) {
		if (request == q.request)
			return query(n, q, arg);
	}
	if (request == SOUND_MIXER_WRITE_RECSRC)
		return write_recsrc(n, arg);
	for (int i = 0; i < nchannels; i++) {
		if (request == static_cast<unsigned long>(MIXER_READ(i)))
			return read_level(n, i, arg);
		if (request == static_cast<unsigned long>(MIXER_WRITE(i)))
			return write_level(n, i, arg);
	}
	return fail(EINVAL, hex(request, 0));
}

int
ioctl_node(const std::string &path, unsigned long request, void *arg)
{
	stopwatch watch;
	locked_file file(state_path());
	kernel_state state;

	if (!file.is_open()) {
		errno = ENXIO;
		return -1;
	}
	load_or_die(file, state);
	mixer_node *n = state.find_node(path);
	reply r;
	if (n)
		r = simulate_ioctl(*n, request, static_cast<int *>(arg));
	else
		r = fail(ENXIO, hex(request, 0));
	if (r.changed)
		file.save(state);
	append_log(state, "ioctl " + path + " " + r.text);
	if (r.rc < 0)
		errno = r.error;
	return r.rc;
}

// Any close of a descriptor on the node clears its busy flag, if it has one.
void
log_close(const std::string &path, int fd)
{
	keep_errno keep;
	stopwatch watch;
	locked_file file(state_path());
	kernel_state state;

	if (!file.is_open())
		return;
	load_or_die(file, state);
	mixer_node *n = state.find_node(path);
	if (n && n->busy_close())
		file.save(state);
	append_log(state, "close " + path + " " + std::to_string(fd));
}

// At exit the kernel closes what the process left open, and on a node with
// a busy flag that clears it. Not logged: the process made no close.
__attribute__((destructor)) void
close_at_exit()
{
	std::vector<std::string> paths;
	std::vector<int> fds;
	std::string path;

	{
		std::lock_guard<std::mutex> hold(guard);
		for (const auto &d : descriptors())
			fds.push_back(d.first);
	}
	for (int fd : fds) {
		if (node_of(fd, path))
			paths.push_back(path);
	}
	if (paths.empty())
		return;
	locked_file file(state_path());
	kernel_state state;
	bool changed = false;
	if (!file.is_open())
		return;
	load_or_die(file, state);
	for (const auto &p : paths) {
		mixer_node *n = state.find_node(p);
		changed |= n && n->busy_close();
	}
	if (changed)
		file.save(state);
}

// BSD's sysctl: the old value goes out only if the buffer can hold it.
int
copy_out(int value, void *oldp, size_t *oldlenp)
{
	if (oldp && !oldlenp)
		return EFAULT;
	if (oldp && *oldlenp < sizeof value)
		return ENOMEM;
	if (oldp)
		memcpy(oldp, &value, sizeof value);
	if (oldlenp)
		*oldlenp = sizeof value;
	return 0;
}

reply
read_unit(const kernel_state &s, void *oldp, size_t *oldlenp)
{
	if (!s.has_unit)
		return fail(ENOENT, "");
	if (s.unit_fail_read)
		return fail(s.unit_fail_read, "");
	if (int error = copy_out(s.unit, oldp, oldlenp))
		return fail(error, "");
	return succeed(" = " + std::to_string(s.unit));
}

reply
write_unit(kernel_state &s, void *oldp, size_t *oldlenp, int value)
{
	std::string text = " " + std::to_string(value);
	int error = !s.has_unit ? ENOENT : s.unit_fail_write;

	if (!error)
		error = s.unit_write_error(value);
	if (!error)
		error = copy_out(s.unit, oldp, oldlenp);
	if (error)
		return fail(error, text);
	reply r = succeed(text + " = " + std::to_string(s.unit));
	s.unit = value;
	r.changed = true;
	return r;
}

// Reply texts here start with the blank that follows the name.
reply
simulate_sysctl(kernel_state &s, const char *name, void *oldp, size_t *oldlenp,
    const void *newp, size_t newlen)
{
	int value = 0;

	if (newp && newlen != sizeof value)
		return fail(strcmp(name, unit_name) ? ENOENT : EINVAL,
		    " len=" + std::to_string(newlen));
	if (newp)
		memcpy(&value, newp, sizeof value);
	if (strcmp(name, unit_name) != 0)
		return fail(ENOENT, newp ? " " + std::to_string(value) : "");
	if (newp)
		return write_unit(s, oldp, oldlenp, value);
	return read_unit(s, oldp, oldlenp);
}

} // namespace

INTERPOSE int
open(const char *path, int flags, ...)
{
	auto pass_fn = libc().open;
	va_list ap;

	va_start(ap, flags);
	int mode = mode_of(flags, ap);
	va_end(ap);
	return open_through(pass_fn, path, flags, path, flags, mode);
}

INTERPOSE int
open64(const char *path, int flags, ...)
{
	auto pass_fn = libc().open64;
	va_list ap;

	va_start(ap, flags);
	int mode = mode_of(flags, ap);
	va_end(ap);
	return open_through(pass_fn, path, flags, path, flags, mode);
}

INTERPOSE int
__open_2(const char *path, int flags)
{
	auto pass_fn = libc().open_2;

	return open_through(pass_fn, path, flags, path, flags);
}

INTERPOSE int
__open64_2(const char *path, int flags)
{
	auto pass_fn = libc().open64_2;

	return open_through(pass_fn, path, flags, path, flags);
}

INTERPOSE int
openat(int dirfd, const char *path, int flags, ...)
{
	auto pass_fn = libc().openat;
	va_list ap;

	va_start(ap, flags);
	int mode = mode_of(flags, ap);
	va_end(ap);
	return open_through(pass_fn, path, flags, dirfd, path, flags, mode);
}

INTERPOSE int
openat64(int dirfd, const char *path, int flags, ...)
{
	auto pass_fn = libc().openat64;
	va_list ap;

	va_start(ap, flags);
	int mode = mode_of(flags, ap);
	va_end(ap);
	return open_through(pass_fn, path, flags, dirfd, path, flags, mode);
}

INTERPOSE int
__openat_2(int dirfd, const char *path, int flags)
{
	auto pass_fn = libc().openat_2;

	return open_through(pass_fn, path, flags, dirfd, path, flags);
}

INTERPOSE int
__openat64_2(int dirfd, const char *path, int flags)
{
	auto pass_fn = libc().openat64_2;

	return open_through(pass_fn, path, flags, dirfd, path, flags);
}

INTERPOSE FILE *
fopen(const char *path, const char *mode)
{
	auto pass_fn = libc().fopen;

	return intercept_fopen(pass_fn, path, mode);
}

INTERPOSE FILE *
fopen64(const char *path, const char *mode)
{
	auto pass_fn = libc().fopen64;

	return intercept_fopen(pass_fn, path, mode);
}

INTERPOSE int
ioctl(int fd, unsigned long request, ...) IOCTL_NOEXCEPT
{
	auto pass_fn = libc().ioctl;
	std::string path;
	va_list ap;

	va_start(ap, request);
	void *arg = va_arg(ap, void *);
	va_end(ap);
	if (node_of(fd, path))
		return ioctl_node(path, request, arg);
	return pass_fn ? pass_fn(fd, request, arg) : missing();
}

INTERPOSE int
close(int fd)
{
	auto pass_fn = libc().close;
	std::string path;
	bool ours = take_node(fd, path);
	int rc = pass_fn ? pass_fn(fd) : missing();

	if (ours)
		log_close(path, fd);
	return rc;
}

INTERPOSE int
sysctlbyname(const char *name, void *oldp, size_t *oldlenp, const void *newp,
    size_t newlen)
{
	const char *path = state_path();

	if (!name || !path) {
		errno = ENOENT;
		return -1;
	}
	stopwatch watch;
	locked_file file(path);
	kernel_state state;
	if (!file.is_open()) {
		errno = ENOENT;
		return -1;
	}
	load_or_die(file, state);
	reply r = simulate_sysctl(state, name, oldp, oldlenp, newp, newlen);
	if (r.changed)
		file.save(state);
	append_log(state, std::string("sysctl ") + name + r.text);
	if (r.rc < 0)
		errno = r.error;
	return r.rc;
}
