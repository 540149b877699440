# Prints a row of the table from the variables label, a (Tonvale's
# figure), b (the floor's) and target, which is "target" for the figures
# that must stay within 5 % of the floor.
BEGIN {
	ratio = b ? a / b : 0
	verdict = ""
	if (target == "target")
		verdict = ratio <= 1.05 ? "met" : \
		    sprintf("missed: +%.1f%%", (ratio - 1) * 100)
	printf "%-44s %10s %10s %7.3f  %s\n", label, a, b, ratio, verdict
}
