#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number
# of executions: tests/fuzz/run.sh [RUNS] [TARGET...]. The targets run side
# by side, at most FUZZ_JOBS at a time (default: the number of cores). New
# inputs go to a scratch directory; the seed corpora under
# tests/fuzz/corpus/ stay as they are. Any finding fails the run and leaves
# its input in build-fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-100000}
shift || true
build="$root/build-fuzz"
jobs=${FUZZ_JOBS:-$(nproc)}
CXX=clang++ cmake -S "$root" -B "$build" -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
mkdir -p "$build/findings"

# One target; its outcome goes to findings/<target>.status.
run_target() {
  local target=$1 scratch seeds
  if [[ ! -x "$build/tests/fuzz/fuzz_$target" ]]; then
    echo "no fuzz target $target" >"$build/findings/$target.log"
    echo missing >"$build/findings/$target.status"
    return
  fi
  scratch=$(mktemp -d)
  seeds="$root/tests/fuzz/corpus/$target"
  mkdir -p "$seeds"
  if "$build/tests/fuzz/fuzz_$target" -runs="$runs" -artifact_prefix="$build/findings/$target-" \
       -print_final_stats=1 "$scratch" "$seeds" >"$build/findings/$target.log" 2>&1; then
    echo ok >"$build/findings/$target.status"
  else
    echo finding >"$build/findings/$target.status"
  fi
  rm -rf "$scratch"
}

for target in "${targets[@]}"; do
  rm -f "$build/findings/$target.status"
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
  run_target "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  log="$build/findings/$target.log"
  if [[ "$(cat "$build/findings/$target.status" 2>/dev/null)" == ok ]]; then
    executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: $executed executions, no finding"
  else
    echo "fuzz $target: FINDING (see $log)"
    tail -30 "$log"
    status=1
  fi
done
exit $status
