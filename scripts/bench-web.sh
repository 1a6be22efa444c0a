#!/usr/bin/env bash
# Times the game's steps in WebAssembly (node) beside the native build: the park frame and the
# physics frame benchmarks, built both ways, and the ratio of their medians.
set -euo pipefail
cd "$(dirname "$0")/.."
median() { sed -n "s/^$1\/repeats:[0-9]*_median *\([0-9.]*\) \([mun]s\).*/\1 \2/p" | head -1; }
to_us() { awk '{ f = $2 == "ns" ? 0.001 : $2 == "ms" ? 1000 : 1; printf "%.3f", $1 * f }'; }
for bench in bench_park_frame bench_physics_frame; do
  native="$(build-bench/$bench 2>/dev/null)"
  # Debian's emscripten output would fetch the .wasm through node's fetch, which takes no file names.
  web="$(cd build-web-bench && node --no-experimental-fetch $bench.js 2>/dev/null)"
  name="$(sed -n 's/^\(BM_[A-Za-z]*\)\/repeats.*_median.*/\1/p' <<< "$native" | head -1)"
  n="$(median "$name" <<< "$native" | to_us)"
  w="$(median "$name" <<< "$web" | to_us)"
  echo "$name: native $n us, WebAssembly $w us, ratio $(awk -v a="$w" -v b="$n" 'BEGIN { printf "%.2f", a / b }')"
done
