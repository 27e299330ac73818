#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number
# of executions: tests/fuzz/run.sh [RUNS] [TARGET...]. New inputs go to a
# scratch directory; the seed corpora under tests/fuzz/corpus/ stay as they
# are. Any finding fails the run and leaves its input in build-fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-100000}
shift || true
build="$root/build-fuzz"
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
status=0
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  seeds="$root/tests/fuzz/corpus/$target"
  mkdir -p "$seeds"
  if "$build/tests/fuzz/fuzz_$target" -runs="$runs" -artifact_prefix="$build/findings/$target-" \
       -print_final_stats=1 "$scratch" "$seeds" >"$build/findings/$target.log" 2>&1; then
    executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$target.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: $executed executions, no finding"
  else
    echo "fuzz $target: FINDING (see $build/findings/$target.log)"
    tail -30 "$build/findings/$target.log"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
