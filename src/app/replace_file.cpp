#include "app/replace_file.h"

#include <sys/stat.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// Where the file really lives: a symbolic link stays, its target is replaced.
static int
link_target(const char *path, std::string *target)
{
	char link[PATH_MAX];
	struct stat st;
	ssize_t len;

	*target = path;
	for (int hops = 0; hops < 40; hops++) {
		if (lstat(target->c_str(), &st) == -1)
			return errno == ENOENT ? 0 : -1;
		if (!S_ISLNK(st.st_mode))
			return 0;
		if ((len = readlink(target->c_str(), link, sizeof link - 1)) == -1)
			return -1;
		link[len] = '\0';
		if (link[0] == '/')
			*target = link;
		else
			*target = target->substr(0, target->rfind('/') + 1) + link;
	}
	errno = ELOOP;
	return -1;
}

static mode_t
file_mode(const char *target)
{
	struct stat st;
	mode_t mask;

	if (stat(target, &st) == 0)
		return st.st_mode & 07777;
	mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

static int
write_all(int fd, const char *text, size_t len)
{
	ssize_t n;

	for (; len > 0; text += n, len -= (size_t)n)
		if ((n = write(fd, text, len)) == -1)
			return -1;
	return 0;
}

// Writes text to fd, syncs and closes it; the first error is the one left
// in errno.
static int
finish_file(int fd, const char *text, size_t len, mode_t mode)
{
	int result = write_all(fd, text, len) == 0 && fchmod(fd, mode) == 0 &&
	    fsync(fd) == 0 ? 0 : -1;
	int saved = errno;

	if (close(fd) == -1 && result == 0)
		return -1;
	errno = saved;
	return result;
}

static int
replace_target(const std::string &target, const char *text, size_t len)
{
	std::string temp = target + ".XXXXXX";
	int fd, saved;

	if ((fd = mkstemp(&temp[0])) == -1)
		return -1;
	if (finish_file(fd, text, len, file_mode(target.c_str())) == -1 ||
	    rename(temp.c_str(), target.c_str()) == -1) {
		saved = errno;
		unlink(temp.c_str());
		errno = saved;
		return -1;
	}
	return 0;
}

int
replace_file(const char *path, const char *text, size_t len)
{
	std::string target;

	if (link_target(path, &target) == -1)
		return -1;
	return replace_target(target, text, len);
}
