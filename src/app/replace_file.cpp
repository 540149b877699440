#include "app/replace_file.h"

#include <sys/stat.h>

#include <err.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if __has_include(<sys/xattr.h>)
#include <sys/xattr.h>
#endif

// Paths as long as the system takes; a longer one fails as open() would.
struct path_buffer {
	char at[PATH_MAX];
};

// Formats into path, or fails with ENAMETOOLONG where the result does not
// fit.
__attribute__((format(printf, 2, 3))) static bool
fits(path_buffer *path, const char *format, ...)
{
	va_list args;
	int len;

	va_start(args, format);
	len = vsnprintf(path->at, sizeof path->at, format, args);
	va_end(args);
	if (len >= 0 && (size_t)len < sizeof path->at)
		return true;
	errno = ENAMETOOLONG;
	return false;
}

// The directory that holds path, as a name open() takes.
static path_buffer
directory_of(const char *path)
{
	path_buffer dir;
	const char *slash = strrchr(path, '/');

	if (slash == NULL)
		snprintf(dir.at, sizeof dir.at, ".");
	else if (slash == path)
		snprintf(dir.at, sizeof dir.at, "/");
	else
		snprintf(dir.at, sizeof dir.at, "%.*s", (int)(slash - path),
		    path);
	return dir;
}

// The kernel's rule for links in shared directories (Linux's
// fs.protected_symlinks), applied here because this file follows links
// itself, where the kernel would not check it, and on kernels that have no
// such rule: in a sticky directory that everyone may write, only a link of
// the user's own or of the directory's owner is followed.
static int
may_follow(const char *link, uid_t owner)
{
	struct stat dir;

	if (owner == geteuid())
		return 0;
	if (stat(directory_of(link).at, &dir) == -1)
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
real_location(const char *path, path_buffer *target)
{
	char link[PATH_MAX];
	path_buffer next;
	struct stat st;
	const char *slash;
	ssize_t len;
	int kept;

	if (!fits(target, "%s", path))
		return -1;
	for (int hops = 0; hops < 40; hops++) {
		if (lstat(target->at, &st) == -1)
			return errno == ENOENT ? 0 : -1;
		if (!S_ISLNK(st.st_mode))
			return 0;
		if (may_follow(target->at, st.st_uid) == -1)
			return -1;
		if ((len = readlink(target->at, link, sizeof link - 1)) == -1)
			return -1;
		link[len] = '\0';
		// A relative link is read from the directory that holds it.
		slash = strrchr(target->at, '/');
		kept = link[0] != '/' && slash != NULL ?
		    (int)(slash - target->at) + 1 :
		    0;
		if (!fits(&next, "%.*s%s", kept, target->at, link))
			return -1;
		*target = next;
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
create_temp(const char *target, mode_t mode, path_buffer *temp)
{
	static unsigned long made;
	struct timespec now;
	int fd;

	clock_gettime(CLOCK_REALTIME, &now);
	for (int tries = 0; tries < 100; tries++) {
		if (!fits(temp, "%s.tmp-%ld-%lx", target, (long)getpid(),
			(unsigned long)now.tv_nsec + made++))
			return -1;
		fd = open(temp->at,
		    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (fd != -1 || errno != EEXIST)
			return fd;
	}
	return -1;
}

#if __has_include(<sys/xattr.h>)
// The names of the file's extended attributes, its ACL among them, each
// ended by a zero byte, in memory the caller frees; NULL with *size -1
// where they cannot be read, and a file system without them has none.
static char *
xattr_names(int fd, ssize_t *size)
{
	char *names;

	if ((*size = flistxattr(fd, NULL, 0)) <= 0) {
		if (*size == -1 && errno == ENOTSUP)
			*size = 0;
		return NULL;
	}
	if ((names = (char *)malloc((size_t)*size)) == NULL ||
	    (*size = flistxattr(fd, names, (size_t)*size)) == -1) {
		free(names);
		*size = -1;
		return NULL;
	}
	return names;
}

// The value of one attribute, in memory the caller frees; NULL where it
// cannot be read.
static char *
xattr_value(int fd, const char *name, ssize_t *len)
{
	char *value;

	if ((*len = fgetxattr(fd, name, NULL, 0)) == -1)
		return NULL;
	if ((value = (char *)malloc((size_t)*len + 1)) == NULL ||
	    (*len = fgetxattr(fd, name, value, (size_t)*len)) == -1) {
		free(value);
		return NULL;
	}
	return value;
}

static bool
same_value(int old_fd, int new_fd, const char *name)
{
	ssize_t old_len, new_len;
	char *old_value = xattr_value(old_fd, name, &old_len);
	char *new_value = xattr_value(new_fd, name, &new_len);
	bool same = old_value != NULL && new_value != NULL &&
	    old_len == new_len && memcmp(old_value, new_value, old_len) == 0;

	free(old_value);
	free(new_value);
	return same;
}

// Compared, not copied: where they differ the file is written in place,
// which keeps them all, those the user could not set among them. The
// names are unique, so lists of one size in which every old name has its
// value on the new file hold the same attributes.
static bool
same_xattrs(int old_fd, int new_fd)
{
	ssize_t old_size, new_size;
	char *old_names = xattr_names(old_fd, &old_size);
	char *new_names = xattr_names(new_fd, &new_size);
	bool same = old_size != -1 && old_size == new_size;

	for (ssize_t at = 0; same && at < old_size;
	     at += (ssize_t)strlen(&old_names[at]) + 1)
		same = same_value(old_fd, new_fd, &old_names[at]);
	free(old_names);
	free(new_names);
	return same;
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
sync_directory(const char *target)
{
	path_buffer dir = directory_of(target);
	int fd = open(dir.at, O_RDONLY | O_DIRECTORY);

	if (fd == -1 || (fsync(fd) == -1 && errno != EINVAL))
		warn("fsync %s", dir.at);
	if (fd != -1)
		close(fd);
}

// Writes, syncs and closes the temporary file fd, then renames it over the
// target; the temporary file goes on any failure.
static int
finish_replacement(int fd, const char *temp, const char *target,
    const char *text, size_t len)
{
	int result = write_all(fd, text, len) == 0 ? fsync(fd) : -1, saved;

	if (close_after(fd, result) == -1 || rename(temp, target) == -1) {
		saved = errno;
		unlink(temp);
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
replace_target(int fd, const struct stat &st, const char *target,
    const char *text, size_t len)
{
	path_buffer temp;
	int temp_fd = create_temp(target, 0600, &temp);

	if (temp_fd != -1 && !take_attributes(temp_fd, fd, st)) {
		close(temp_fd);
		unlink(temp.at);
		temp_fd = -1;
	}
	if (temp_fd == -1)
		return close_after(fd, write_in_place(fd, st, text, len));
	close(fd);
	return finish_replacement(temp_fd, temp.at, target, text, len);
}

// No file yet: it is made whole under its name, with the mode the umask
// leaves.
static int
create_target(const char *target, const char *text, size_t len)
{
	path_buffer temp;
	int fd = create_temp(target, 0666, &temp);

	if (fd == -1)
		return -1;
	return finish_replacement(fd, temp.at, target, text, len);
}

int
replace_file(const char *path, const char *text, size_t len)
{
	path_buffer target;
	struct stat st;
	int fd;

	if (real_location(path, &target) == -1)
		return -1;
	// Without O_NONBLOCK a FIFO that no one reads would hold Save up; it
	// fails with ENXIO instead. A link put there since it was looked at
	// is not followed unchecked: it fails.
	fd = open(target.at, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
	if (fd == -1)
		return errno == ENOENT ? create_target(target.at, text, len) :
					 -1;
	if (fstat(fd, &st) == -1 ||
	    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == -1)
		return close_after(fd, -1);
	if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
		return close_after(fd, write_in_place(fd, st, text, len));
	return replace_target(fd, st, target.at, text, len);
}
