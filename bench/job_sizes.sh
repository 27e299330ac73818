#!/usr/bin/env bash
# The whole forward job at 4096 to 2^24 points (read, transform, save
# amplitude and phase at korvane's durability): korvane's command line on
# one core (--jobs 1) beside the static floor program with korvane's own
# kernel and std::to_chars (bench/jobs/forward_floor.cpp), the same job as
# a short C++ program with FFTW (bench/jobs/fftw_job.cpp) and as numpy does
# it (bench/jobs/numpy_job.py: loadtxt, fft, savetxt, fsync; Debian's
# python3-numpy), taking turns on one core; then korvane on four cores
# (--jobs 4). Then the CSV import beside pandas' read_csv alone
# (bench/jobs/pandas_import.py; python3-pandas), then on four cores, and
# the export beside numpy's loadtxt and savetxt (bench/jobs/numpy_export.py),
# at 2^22 points.
# The ratios korvane_time_jobs prints are to the last job of each group.
#   bench/job_sizes.sh BUILD_DIR [CORE] [FOUR_CORES]
set -euo pipefail
build=$(cd "$1" && pwd)
core=${2:-$(($(nproc) - 1))}
four=${3:-$((core - 3))-$core}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/dev/shm}/korvane-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/korvane.cnf" .
write_input() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
import numpy as np
n = 1 << int(sys.argv[1])
rng = np.random.default_rng(7)
x = np.sin(2 * np.pi * 1234.5 * np.arange(n) / n) + rng.uniform(-0.5, 0.5, n)
with open("in.dat", "w") as f:
    f.write("%d %g %g\n" % (n, x.min(), x.max()))
    np.savetxt(f, x, fmt="%g")
PY
}
for log2n in 12 16 20 22 24; do
  write_input "$log2n"
  runs=$((log2n <= 16 ? 20 : log2n <= 20 ? 5 : log2n <= 22 ? 3 : 1))
  echo "2^$log2n points, $runs runs each, one core:"
  taskset -c "$core" "$build/bench/korvane_time_jobs" exit "$runs" \
    "korvane forward|-|k-amp.dat,k-phase.dat|$build/korvane forward in.dat --jobs 1 -o k-amp.dat -o k-phase.dat" \
    "numpy|-|n-amp.dat,n-phase.dat|/usr/bin/python3 $root/bench/jobs/numpy_job.py in.dat n-amp.dat n-phase.dat" \
    "C++ with FFTW|-|f-amp.dat,f-phase.dat|$build/bench/korvane_fftw_job in.dat f-amp.dat f-phase.dat" \
    "static floor|-|s-amp.dat,s-phase.dat|$build/bench/korvane_forward_floor in.dat s-amp.dat s-phase.dat"
  cmp k-amp.dat s-amp.dat && cmp k-phase.dat s-phase.dat
  if ((log2n >= 20)); then
    echo "2^$log2n points, four cores:"
    taskset -c "$four" "$build/bench/korvane_time_jobs" exit "$runs" \
      "korvane forward --jobs 4|-|j-amp.dat,j-phase.dat|$build/korvane forward in.dat --jobs 4 -o j-amp.dat -o j-phase.dat" \
      "korvane forward --jobs 1|-|k-amp.dat,k-phase.dat|$build/korvane forward in.dat --jobs 1 -o k-amp.dat -o k-phase.dat"
    cmp j-amp.dat k-amp.dat && cmp j-phase.dat k-phase.dat
  fi
  echo
done
# The import's CSV: a time and a value column, 2^22 rows.
/usr/bin/python3 - <<'PY'
import numpy as np
n = 1 << 22
t = np.arange(n) * 1e-4
v = np.sin(2 * np.pi * 50 * t) * 1.5 + np.random.default_rng(1).normal(0, 0.1, n)
with open("in.csv", "w") as f:
    f.write("time,volts\n")
    np.savetxt(f, np.column_stack([t, v]), fmt=["%.4f", "%.9g"], delimiter=",")
PY
echo "import of a $(($(stat -c %s in.csv) / 1000000)) MB CSV (2^22 rows), 3 runs each, one core:"
taskset -c "$core" "$build/bench/korvane_time_jobs" exit 3 \
  "korvane import|-|i.dat|$build/korvane import in.csv --jobs 1 -o i.dat" \
  "pandas read_csv alone|-||/usr/bin/python3 $root/bench/jobs/pandas_import.py in.csv"
echo "import, four cores:"
taskset -c "$four" "$build/bench/korvane_time_jobs" exit 3 \
  "korvane import --jobs 4|-|i4.dat|$build/korvane import in.csv --jobs 4 -o i4.dat" \
  "korvane import --jobs 1|-|i.dat|$build/korvane import in.csv --jobs 1 -o i.dat"
cmp i.dat i4.dat
echo
write_input 22
echo "export of 2^22 points with the time axis, 3 runs each, one core:"
taskset -c "$core" "$build/bench/korvane_time_jobs" exit 3 \
  "korvane export|-|e.csv|$build/korvane export in.dat --interval 0.001 --jobs 1 -o e.csv" \
  "numpy loadtxt and savetxt|-|n.csv|/usr/bin/python3 $root/bench/jobs/numpy_export.py in.dat 0.001 n.csv"
echo "export, four cores:"
taskset -c "$four" "$build/bench/korvane_time_jobs" exit 3 \
  "korvane export --jobs 4|-|e4.csv|$build/korvane export in.dat --interval 0.001 --jobs 4 -o e4.csv" \
  "korvane export --jobs 1|-|e.csv|$build/korvane export in.dat --interval 0.001 --jobs 1 -o e.csv"
cmp e.csv e4.csv
echo
echo "one number's text (ns = 1000 / the rate in M/s):"
taskset -c "$core" "$build/bench/korvane_bench" --benchmark_filter='^number_' 2>/dev/null | grep '^number_'
