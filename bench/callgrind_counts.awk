# Counts a callgrind dump written with uncompressed names, in one file or
# in one file a thread, and prints
# "total sim tick_calls tick_cost opens closes": all instructions, those
# of calls into the simulator from outside it, the calls of the function
# named by the variable tick and their inclusive cost, and the opens and
# closes that reached the simulator.
/^summary:/ { total += $2 }
/^ob=/ { ob = substr($0, 4) }
/^cob=/ { cob = substr($0, 5) }
/^cfn=/ { cfn = substr($0, 5) }
/^calls=/ {
	split($0, c, /[= ]/)
	getline
	if (cob == "")
		cob = ob
	if (cfn == tick) {
		calls += c[2]
		cost += $2
	}
	if (cob ~ /libsimkernel/ && ob !~ /libsimkernel/) {
		sim += $2
		if (cfn ~ /^open/)
			opens += c[2]
		if (cfn == "close")
			closes += c[2]
	}
	cob = ""
}
END { print total, sim, calls + 0, cost + 0, opens + 0, closes + 0 }
