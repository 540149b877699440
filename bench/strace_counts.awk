# Counts an strace -f -tt -T log of the idle window and prints "traced own
# wakes fdwakes xreads": every system call of the window; the program's
# own, which leaves out the simulator's state and log traffic (the files
# named by the variables state and logf) and its checks of the node; the
# waits that returned; the polls that an event ended rather than the
# timeout; and the reads of the X connection.  The wait detached at the
# end belongs to the next tick, the restart that begins the window to the
# first.
BEGIN {
	waits = "^(poll|ppoll|select|pselect6|epoll_wait|" \
	    "epoll_pwait|nanosleep|clock_nanosleep|restart_syscall)$"
}
/ resumed>/ || /^[0-9]+ +[0-9:.]+ (\+\+\+|---)/ || /<detached/ {
	next
}
{
	traced++
	call = $3
	sub(/\(.*/, "", call)
	fd = $3
	sub(/^[a-z0-9_]+\(/, "", fd)
	sub(/[,)].*/, "", fd)
	ret = $0
	sub(/.*\) += /, "", ret)
	sub(/ .*/, "", ret)
	if (index($0, "\"" state) || index($0, "\"" logf)) {
		if (call == "openat")
			sim_fd[ret] = 1
	} else if (fd in sim_fd) {
		if (call == "close")
			delete sim_fd[fd]
	} else if (call == "newfstatat" && fd in node_fd) {
	} else {
		own++
		if (call == "openat" && index($0, "\"/dev/null\""))
			node_fd[ret] = 1
		if (call == "close")
			delete node_fd[fd]
	}
	if (call ~ waits ||
	    (call == "futex" && index($0, "FUTEX_WAIT")))
		wakes++
	if (call ~ /poll$/ && $0 !~ /= 0 \(Timeout\)/)
		fdwakes++
	if (call == "recvmsg")
		xreads++
}
END { print traced + 0, own + 0, wakes + 0, fdwakes + 0, xreads + 0 }
