#include "app/replace_file.h"

#include <sys/stat.h>

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <string>

#if __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#endif

// The directory that holds path, as a name open() takes.
static std::string
directory_of(const std::string &path)
{
	size_t slash = path.rfind('/');

	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for links in shared directories (Linux's
// fs.protected_symlinks), applied here because this file follows links
// itself, where the kernel would not check it, and on kernels that have no
// such rule: in a sticky directory that everyone may write, only a link of
// the user's own or of the directory's owner is followed.
static int
may_follow(const std::string &link, uid_t owner)
{
	struct stat dir;

	if (owner == geteuid())
		return 0;
	if (stat(directory_of(link).c_str(), &dir) == -1)
		return -1;
	if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) ||
	    dir.st_uid == owner)
		return 0;
	errno = EACCES;
	return -1;
}

// Where the file really lives: a symbolic link stays, its target is
// written. Replacing the target needs its name in its own directory, which
// the kernel does not tell, so the links are followed here.
static int
real_location(const char *path, std::string *target)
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
		if (may_follow(*target, st.st_uid) == -1)
			return -1;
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

// A file beside target under a name that no file had, made here, so that
// this Save removes only what it made. Another Save at the same time makes
// its own. One an interrupted Save left stays; it harms nothing.
static int
create_temp(const std::string &target, mode_t mode, std::string *temp)
{
	static unsigned long made;
	struct timespec now;
	char suffix[64];
	int fd;

	clock_gettime(CLOCK_REALTIME, &now);
	for (int tries = 0; tries < 100; tries++) {
		snprintf(suffix, sizeof suffix, ".tmp-%ld-%lx", (long)getpid(),
		    (unsigned long)now.tv_nsec + made++);
		*temp = target + suffix;
		fd = open(temp->c_str(),
		    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (fd != -1 || errno != EEXIST)
			return fd;
	}
	return -1;
}

#if __has_include(<sys/xattr.h>)
// The file's extended attributes, its ACL among them, by name; false where
// they cannot all be read.
static bool
read_xattrs(int fd, std::map<std::string, std::string> *xattrs)
{
	ssize_t size = flistxattr(fd, NULL, 0), len;
	std::string names, value;

	if (size == -1)
		return errno == ENOTSUP;
	names.resize((size_t)size);
	if ((size = flistxattr(fd, &names[0], names.size())) == -1)
		return false;
	for (size_t at = 0; at < (size_t)size; at += strlen(&names[at]) + 1) {
		if ((len = fgetxattr(fd, &names[at], NULL, 0)) == -1)
			return false;
		value.resize((size_t)len);
		if ((len = fgetxattr(fd, &names[at], &value[0],
			 value.size())) == -1)
			return false;
		value.resize((size_t)len);
		(*xattrs)[&names[at]] = value;
	}
	return true;
}

// Compared, not copied: where they differ the file is written in place,
// which keeps them all, those the user could not set among them.
static bool
same_xattrs(int old_fd, int new_fd)
{
	std::map<std::string, std::string> old_xattrs, new_xattrs;

	return read_xattrs(old_fd, &old_xattrs) &&
	    read_xattrs(new_fd, &new_xattrs) && old_xattrs == new_xattrs;
}
#else
// No call here lists a file's extended attributes or ACL: a replacement
// keeps the mode, owner and group alone.
static bool
same_xattrs(int, int)
{
	return true;
}
#endif

// The owner may only be given by root; the group by its members. Without
// the group, or the ACL and extended attributes, the replacement would lose
// what the old file gave to others or widen it: an ACL's mask is what the
// mode's group bits show.
static bool
take_attributes(int fd, int old_fd, const struct stat &old)
{
	if (fchown(fd, old.st_uid, old.st_gid) == -1 &&
	    fchown(fd, (uid_t)-1, old.st_gid) == -1)
		return false;
	return fchmod(fd, old.st_mode & 07777) == 0 && same_xattrs(old_fd, fd);
}

// The rename lasts only once the directory is on disk too. The file is
// replaced by then, so a failure is told but the Save stands. A file
// system that cannot sync a directory says EINVAL, which is no failure.
static void
sync_directory(const std::string &target)
{
	std::string dir = directory_of(target);
	int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);

	if (fd == -1 || (fsync(fd) == -1 && errno != EINVAL))
		warn("fsync %s", dir.c_str());
	if (fd != -1)
		close(fd);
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
	sync_directory(target);
	return 0;
}

// A regular file with one name, open for writing in fd: replaced where a
// temporary file with all its attributes can be made beside it, else
// written in place.
static int
replace_target(int fd, const struct stat &st, const std::string &target,
    const char *text, size_t len)
{
	std::string temp;
	int temp_fd = create_temp(target, 0600, &temp);

	if (temp_fd != -1 && !take_attributes(temp_fd, fd, st)) {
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
	std::string temp;
	int fd = create_temp(target, 0666, &temp);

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

	if (real_location(path, &target) == -1)
		return -1;
	// Without O_NONBLOCK a FIFO that no one reads would hold Save up; it
	// fails with ENXIO instead. A link put there since it was looked at
	// is not followed unchecked: it fails.
	fd =
	    open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
	if (fd == -1)
		return errno == ENOENT ? create_target(target, text, len) : -1;
	if (fstat(fd, &st) == -1 ||
	    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
		return close_after(fd, -1);
	if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
		return close_after(fd, write_in_place(fd, st, text, len));
	return replace_target(fd, st, target, text, len);
}
