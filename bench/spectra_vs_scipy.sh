#!/usr/bin/env bash
# The spectral jobs end to end (read a data file, compute, write the CSV),
# korvane's command line beside scipy.signal (bench/jobs/scipy_spectra_job.py;
# Debian's python3-scipy) on the same samples, taking turns on one core:
#   psd of 2^22 samples, Welch, --segment 4096, hann, 50 % overlap;
#   the spectrogram of 5 minutes at 48 kHz (14.4 million samples),
#   segment 1024, scipy's default window and overlap, as CSV.
# The ratio printed is each job's time over scipy's.
#   bench/spectra_vs_scipy.sh BUILD_DIR [CORE] [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
core=${2:-$(($(nproc) - 1))}
runs=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/korvane.cnf" .
/usr/bin/python3 - <<'PY'
import numpy as np
rng = np.random.default_rng(7)
def write(name, x):
    with open(name, "w") as f:
        f.write("%d %r %r\n" % (len(x), float(x.min()), float(x.max())))
        f.write("".join(f"{v!r}\n" for v in x.tolist()))
n = 1 << 22
write("noise.dat", np.sin(2 * np.pi * 1000 * np.arange(n) / 48000) + rng.standard_normal(n))
t = np.arange(14_400_000) / 48000
write("recording.dat", np.sin(2 * np.pi * (200 * t + 10 * t * t)) + 0.1 * rng.standard_normal(t.size))
PY
job=$root/bench/jobs/scipy_spectra_job.py
echo "psd, 2^22 samples, --segment 4096 (Welch, hann, 50 %), $runs runs each:"
taskset -c "$core" "$build/bench/korvane_time_jobs" exit "$runs" \
  "korvane psd|-|k.csv|$build/korvane psd noise.dat --rate 48000 --segment 4096 -o k.csv" \
  "scipy.signal.welch|-|s.csv|/usr/bin/python3 $job psd noise.dat s.csv 48000 4096"
echo
echo "spectrogram, 14.4 million samples, segment 1024, CSV, $runs runs each:"
taskset -c "$core" "$build/bench/korvane_time_jobs" exit "$runs" \
  "korvane spectrogram|-|k.csv|$build/korvane spectrogram recording.dat --rate 48000 --segment 1024 -o k.csv" \
  "scipy.signal.spectrogram|-|s.csv|/usr/bin/python3 $job spectrogram recording.dat s.csv 48000 1024"
echo
echo "The analyses alone, samples in memory (korvane_bench, then scipy in one process):"
taskset -c "$core" "$build/bench/korvane_bench" --benchmark_filter='welch_job|spectrogram_job' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "_(min|median) |_median" || true
taskset -c "$core" /usr/bin/python3 - "$runs" <<'PY'
import sys, timeit
import numpy as np
from scipy import signal
runs = int(sys.argv[1])
rng = np.random.default_rng(5)
x = rng.standard_normal(1 << 22)
y = rng.standard_normal(14_400_000)
w = min(timeit.repeat(lambda: signal.welch(x, fs=48000.0, nperseg=4096), number=1, repeat=runs))
s = min(timeit.repeat(lambda: signal.spectrogram(y, fs=48000.0, nperseg=1024), number=1, repeat=runs))
print(f"scipy.signal.welch          {w * 1e3:9.1f} ms (fastest)")
print(f"scipy.signal.spectrogram    {s * 1e3:9.1f} ms (fastest)")
PY
