#!/usr/bin/env bash
# The whole forward job at 2^10 to 2^22 points (read, transform, save
# amplitude and phase at korvane's durability), korvane's command line
# beside the same job as a short C++ program with FFTW
# (bench/jobs/fftw_job.cpp) and as numpy does it (bench/jobs/numpy_job.py:
# loadtxt, fft, savetxt, fsync; Debian's python3-numpy). The jobs take
# turns on one core; the ratios are to the C++ program.
#   bench/job_sizes.sh BUILD_DIR [CORE]
set -euo pipefail
build=$(cd "$1" && pwd)
core=${2:-$(($(nproc) - 1))}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/korvane.cnf" .
for log2n in 10 14 18 20 22; do
  /usr/bin/python3 - "$log2n" <<'PY'
import sys
import numpy as np
n = 1 << int(sys.argv[1])
rng = np.random.default_rng(7)
x = np.sin(2 * np.pi * 1234.5 * np.arange(n) / n) + rng.uniform(-0.5, 0.5, n)
with open("in.dat", "w") as f:
    f.write("%d %g %g\n" % (n, x.min(), x.max()))
    np.savetxt(f, x, fmt="%g")
PY
  runs=$((log2n <= 14 ? 20 : log2n <= 18 ? 5 : 3))
  echo "2^$log2n points, $runs runs each:"
  taskset -c "$core" "$build/bench/korvane_time_jobs" exit "$runs" \
    "korvane forward|-|k-amp.dat,k-phase.dat|$build/korvane forward in.dat -o k-amp.dat -o k-phase.dat" \
    "numpy|-|n-amp.dat,n-phase.dat|/usr/bin/python3 $root/bench/jobs/numpy_job.py in.dat n-amp.dat n-phase.dat" \
    "C++ with FFTW|-|f-amp.dat,f-phase.dat|$build/bench/korvane_fftw_job in.dat f-amp.dat f-phase.dat"
  echo
done
