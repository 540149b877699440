// simprobe: the calls the shell test needs that no stock tool makes,
// made the way the program makes them: sysctlbyname bound weakly, a mixer
// used through open, ioctl and close, children forked by a threaded
// program.
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <sys/wait.h>

#include <err.h>
#include <fcntl.h>
#include <sysexits.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern "C" int sysctlbyname(const char *, void *, size_t *, const void *,
    size_t) __attribute__((weak));

namespace {

// Prints the value read, or the old value when one is written.
int
unit(int argc, char **argv)
{
	int value = argc > 2 ? atoi(argv[2]) : 0;
	int old = -1;
	size_t len = sizeof old;

	if (!sysctlbyname)
		errx(EX_UNAVAILABLE, "no sysctlbyname");
	if (sysctlbyname("hw.snd.default_unit", &old, &len,
		argc > 2 ? &value : nullptr, argc > 2 ? sizeof value : 0) < 0)
		printf("-1 %s\n", strerror(errno));
	else
		printf("%d\n", old);
	return 0;
}

// Writes pcm, then asks for something no mixer knows: a terminal's
// attributes, by the request the system has for it.
#ifdef TIOCGETA
const unsigned long tty_request = TIOCGETA;
#else
const unsigned long tty_request = TCGETS;
#endif

int
mixer(int argc, char **argv)
{
	struct termios tty;
	int fd, word, rc;

	if (argc != 4)
		errx(EX_USAGE, "usage: simprobe mixer node word");
	if ((fd = open(argv[2], O_RDWR)) < 0)
		err(EX_NOINPUT, "%s", argv[2]);
	word = static_cast<int>(strtol(argv[3], nullptr, 0));
	printf("fd %d\n", fd);
	rc = ioctl(fd, SOUND_MIXER_WRITE_PCM, &word);
	printf("write %d 0x%08x\n", rc, word);
	rc = ioctl(fd, tty_request, &tty);
	printf("unknown 0x%lx %d %s\n", tty_request, rc,
	    rc < 0 ? strerror(errno) : "");
	printf("close %d\n", close(fd));
	return 0;
}

// Forks while another thread is in and out of the simulated kernel.
int
forks(int argc, char **argv)
{
	std::atomic<bool> done{ false };
	int failed = 0;

	if (argc != 3)
		errx(EX_USAGE, "usage: simprobe forks node");
	std::thread busy([&] {
		while (!done)
			close(open(argv[2], O_RDWR));
	});
	for (int i = 0; i < 50; i++) {
		pid_t pid = fork();
		if (pid == 0)
			_exit(open(argv[2], O_RDWR) < 0);
		int status = 1;
		waitpid(pid, &status, 0);
		failed += status != 0;
	}
	done = true;
	busy.join();
	printf("failed %d\n", failed);
	return 0;
}

// Holds a mixer open while other processes use it: reads DEVMASK at once
// and again for every line on standard input, printing each outcome.
int
held(int argc, char **argv)
{
	char line[64];
	int fd, mask, rc;

	if (argc != 3)
		errx(EX_USAGE, "usage: simprobe held node");
	if ((fd = open(argv[2], O_RDWR)) < 0)
		err(EX_NOINPUT, "%s", argv[2]);
	do {
		rc = ioctl(fd, SOUND_MIXER_READ_DEVMASK, &mask);
		printf("devmask %d %s\n", rc, rc < 0 ? strerror(errno) : "");
		fflush(stdout);
	} while (fgets(line, sizeof line, stdin) != nullptr);
	close(fd);
	return 0;
}

// Opens and closes a mixer as fast as it can until killed: on a node with
// DragonFly's busy flag, every close clears the flag under every other
// opener.
int
churn(int argc, char **argv)
{
	if (argc != 3)
		errx(EX_USAGE, "usage: simprobe churn node");
	for (;;) {
		int fd = open(argv[2], O_RDWR);
		if (fd >= 0)
			close(fd);
	}
}

} // namespace

int
main(int argc, char **argv)
{
	if (argc > 1 && strcmp(argv[1], "unit") == 0)
		return unit(argc, argv);
	if (argc > 1 && strcmp(argv[1], "mixer") == 0)
		return mixer(argc, argv);
	if (argc > 1 && strcmp(argv[1], "forks") == 0)
		return forks(argc, argv);
	if (argc > 1 && strcmp(argv[1], "held") == 0)
		return held(argc, argv);
	if (argc > 1 && strcmp(argv[1], "churn") == 0)
		return churn(argc, argv);
	errx(EX_USAGE,
	    "usage: simprobe unit [value] | mixer node word | "
	    "forks node | held node | churn node");
}
