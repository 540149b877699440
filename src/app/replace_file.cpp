#include "app/replace_file.h"

#include <sys/stat.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// Where the file really lives: a symbolic link stays, its target is written.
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
		if ((len = readlink(target->c_str(), link, sizeof link - 1)) ==
		    -1)
			return -1;
		link[len] = '\0';
		if (link[0] == '/')
			*target = link;
		else
			*target = target->substr(0, target->rfind('/') + 1) +
			    link;
	}
	errno = ELOOP;
	return -1;
}

// Closes fd and gives back result, with the errno of the first failure.
static int
close_after(int fd, int result)
{
	int saved = errno;

	if (close(fd) == -1 && result == 0)
		return -1;
	errno = saved;
	return result;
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

// As a plain open for writing would: the text goes to the device or FIFO,
// or over the file's old content, where every name of it sees it.
static int
write_in_place(int fd, const struct stat &st, const char *text, size_t len)
{
	if (!S_ISREG(st.st_mode))
		return write_all(fd, text, len);
	if (write_all(fd, text, len) == -1 || ftruncate(fd, (off_t)len) == -1)
		return -1;
	return fsync(fd);
}

// The temporary file beside the target. Its name is fixed, so that one an
// interrupted Save left behind is found and removed here.
static int
create_temp(const std::string &temp, mode_t mode)
{
	int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);

	if (fd == -1 && errno == EEXIST && unlink(temp.c_str()) == 0)
		fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
	return fd;
}

// The owner may only be given by root; the group by its members. Without
// the group the replacement would lose what the old file gave to others.
static bool
take_attributes(int fd, const struct stat &old)
{
	if (fchown(fd, old.st_uid, old.st_gid) == -1 &&
	    fchown(fd, (uid_t)-1, old.st_gid) == -1)
		return false;
	return fchmod(fd, old.st_mode & 07777) == 0;
}

// The rename lasts only once the directory is on disk too. A file system
// that cannot sync a directory says EINVAL, which is no failure to save.
static int
sync_directory(const std::string &target)
{
	std::string dir = target.substr(0, target.rfind('/') + 1);
	int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);

	if (fd == -1)
		return -1;
	if (fsync(fd) == -1 && errno != EINVAL)
		return close_after(fd, -1);
	return close_after(fd, 0);
}

// Writes, syncs and closes the temporary file fd, then renames it over the
// target; the temporary file goes on any failure.
static int
finish_replacement(int fd, const std::string &temp, const std::string &target,
    const char *text, size_t len)
{
	int result = write_all(fd, text, len) == 0 ? fsync(fd) : -1, saved;

	if (close_after(fd, result) == -1 ||
	    rename(temp.c_str(), target.c_str()) == -1) {
		saved = errno;
		unlink(temp.c_str());
		errno = saved;
		return -1;
	}
	return sync_directory(target);
}

// A regular file with one name, open for writing in fd: replaced where a
// temporary file with its attributes can be made beside it, else written
// in place.
static int
replace_target(int fd, const struct stat &st, const std::string &target,
    const char *text, size_t len)
{
	std::string temp = target + ".tmp";
	int temp_fd = create_temp(temp, 0600);

	if (temp_fd != -1 && !take_attributes(temp_fd, st)) {
		close(temp_fd);
		unlink(temp.c_str());
		temp_fd = -1;
	}
	if (temp_fd == -1)
		return close_after(fd, write_in_place(fd, st, text, len));
	close(fd);
	return finish_replacement(temp_fd, temp, target, text, len);
}

// No file yet: it is made whole under its name, with the mode the umask
// leaves.
static int
create_target(const std::string &target, const char *text, size_t len)
{
	std::string temp = target + ".tmp";
	int fd = create_temp(temp, 0666);

	if (fd == -1)
		return -1;
	return finish_replacement(fd, temp, target, text, len);
}

int
replace_file(const char *path, const char *text, size_t len)
{
	std::string target;
	struct stat st;
	int fd;

	if (link_target(path, &target) == -1)
		return -1;
	// Without O_NONBLOCK a FIFO that no one reads would hold Save up; it
	// fails with ENXIO instead.
	fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
	if (fd == -1)
		return errno == ENOENT ? create_target(target, text, len) : -1;
	if (fstat(fd, &st) == -1 ||
	    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
		return close_after(fd, -1);
	if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
		return close_after(fd, write_in_place(fd, st, text, len));
	return replace_target(fd, st, target, text, len);
}
