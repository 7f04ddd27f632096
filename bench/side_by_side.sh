# Sourced by the benchmark scripts that time two things side by side.

# Now, in nanoseconds.
now() { date +%s%N; }

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Microseconds shown as milliseconds with three decimals: 17524 -> 17.524
ms() { echo "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"; }
