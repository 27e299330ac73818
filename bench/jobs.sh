#!/usr/bin/env bash
# The start-up comparisons: korvane's forward job on a 4096-point file,
# through the menus and on the command line, beside the static floor
# program (same reads, kernel, bytes and durability), and korvane's first
# bytes (the main menu) beside a static hello-world. Each pair takes turns RUNS times on one core; the table
# gives the fastest and the median runs and their ratios to the floor.
#   bench/jobs.sh BUILD_DIR [RUNS] [CORE]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-300}
core=${3:-$(($(nproc) - 1))}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/korvane.cnf" .
python3 - <<'PY'
import math
n = 4096
values = [math.sin(2 * math.pi * 37 * i / n) + 0.25 * math.cos(2 * math.pi * 301 * i / n) for i in range(n)]
with open("in4096.dat", "w") as f:
    f.write("%d %g %g\n" % (n, min(values), max(values)))
    f.writelines("%g\n" % v for v in values)
PY
# The menu keys: forward transform, the file, no second component, the
# two result names, quit.
printf 'C \nin4096.dat\n\x1b[D\r \nno-such-file\n\ramp.dat\nphase.dat\nA' >forward.keys
export KORVANE_MOUSE=off
KORVANE_MOUSE=off "$build/korvane" <forward.keys >/dev/null
"$build/bench/korvane_forward_floor" in4096.dat floor-amp.dat floor-phase.dat
"$build/korvane" forward in4096.dat -o cli-amp.dat -o cli-phase.dat
cmp amp.dat floor-amp.dat && cmp phase.dat floor-phase.dat
cmp cli-amp.dat floor-amp.dat && cmp cli-phase.dat floor-phase.dat
echo "forward job, 4096 points (the outputs are byte-identical):"
taskset -c "$core" "$build/bench/korvane_time_jobs" exit "$runs" \
  "korvane (menus)|forward.keys|amp.dat,phase.dat|$build/korvane" \
  "korvane forward|-|cli-amp.dat,cli-phase.dat|$build/korvane forward in4096.dat -o cli-amp.dat -o cli-phase.dat" \
  "static floor|-|floor-amp.dat,floor-phase.dat|$build/bench/korvane_forward_floor in4096.dat floor-amp.dat floor-phase.dat"
echo
echo "first bytes:"
taskset -c "$core" "$build/bench/korvane_time_jobs" first-byte "$runs" \
  "korvane main menu|-||$build/korvane" \
  "static hello-world|-||$build/bench/korvane_hello_floor"
