// simctl: looks at and changes the simulated sound kernel's state from a
// shell test, under the same lock as the processes using the preload.
#include "state.h"

#include <err.h>
#include <sysexits.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace simkernel;

namespace {

[[noreturn]] void
usage()
{
	fprintf(stderr,
	    "usage: simctl set node channel left right\n"
	    "       simctl get node channel\n"
	    "       simctl unit\n");
	exit(EX_USAGE);
}

void
load(locked_file &file, const char *path, kernel_state &state)
{
	state_error e;

	if (!file.is_open())
		err(EX_NOINPUT, "%s", path);
	if (!file.load(state, e))
		errx(EX_DATAERR, "%s:%d: %s", path, e.line, e.message.c_str());
}

channel_level &
level_of(kernel_state &state, const char *node, const char *channel)
{
	mixer_node *n = state.find_node(node);
	int i = channel_index(channel);

	if (!n)
		errx(EX_DATAERR, "no node %s", node);
	if (i < 0 || !n->channels[i].present)
		errx(EX_DATAERR, "%s has no channel %s", node, channel);
	return n->channels[i];
}

int
byte(const char *word)
{
	int value;

	if (!parse_number(word, 0, 255, value))
		errx(EX_USAGE, "level must be 0..255: %s", word);
	return value;
}

void
set(const char *path, char **argv)
{
	locked_file file(path);
	kernel_state state;

	load(file, path, state);
	channel_level &l = level_of(state, argv[0], argv[1]);
	l.left = byte(argv[2]);
	l.right = byte(argv[3]);
	if (!file.save(state))
		err(EX_IOERR, "%s", path);
}

void
get(const char *path, char **argv)
{
	locked_file file(path);
	kernel_state state;

	load(file, path, state);
	const channel_level &l = level_of(state, argv[0], argv[1]);
	printf("%d %d\n", l.left, l.right);
}

void
unit(const char *path, char **)
{
	locked_file file(path);
	kernel_state state;

	load(file, path, state);
	if (state.has_unit)
		printf("%d\n", state.unit);
	else
		printf("absent\n");
}

struct command {
	const char *name;
	int args;
	void (*run)(const char *, char **);
};

const command commands[] = {
	{ "set", 4, set },
	{ "get", 2, get },
	{ "unit", 0, unit },
};

} // namespace

int
main(int argc, char **argv)
{
	const char *path = getenv("SIMKERNEL_STATE");

	if (argc < 2)
		usage();
	if (!path)
		errx(EX_USAGE, "SIMKERNEL_STATE is not set");
	for (const auto &c : commands) {
		if (strcmp(argv[1], c.name) == 0 && argc - 2 == c.args) {
			c.run(path, argv + 2);
			return 0;
		}
	}
	usage();
}
