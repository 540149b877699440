# Prints the median of the numbers it reads one a line, sorted, or their
# mean when the variable how is "mean", in full: counts of instructions
# are too long for awk's default six digits.
BEGIN { OFMT = "%.10g" }
{
	v[NR] = $1
	sum += $1
}
END {
	if (how == "mean")
		print sum / NR
	else if (NR % 2)
		print v[(NR + 1) / 2]
	else
		print (v[NR / 2] + v[NR / 2 + 1]) / 2
}
