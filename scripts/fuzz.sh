#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz for SECONDS seconds each (default 60), starting from its
# seed corpus in tests/fuzz/corpus/<target>. New inputs go to build-fuzz/corpus/<target>, so the
# seeds in the tree stay small. Prints the executions per target; stops at the first crash,
# whose input libFuzzer leaves in build-fuzz/findings/. FUZZ_SEED fixes libFuzzer's random
# seed (CI sets it, so a run there tries the same inputs every time); unset, each run differs.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$(basename "$t" | sed 's/^fuzz_//')")
  done
fi
mkdir -p "$build/findings" "$build/fuzz-logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  log="$build/fuzz-logs/$t.log"
  if ! "$build/fuzz_$t" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$corpus" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz $t: FAILED (input in $build/findings/, log $log)"
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  echo "fuzz $t: $runs executions in ${seconds}s, no crash"
done
