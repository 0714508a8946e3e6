#!/usr/bin/env bash
# Builds the benchmarks optimised (no sanitizers) and runs them all, or the
# ones named: scripts/bench.sh lz_codec_bench. The runs of each benchmark
# are interleaved in random order, so that a peer and what it is compared
# with share the machine's moods; BENCH_ARGS adds further arguments
# (e.g. BENCH_ARGS="--benchmark_filter=Import").
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh bench

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BENCH=ON
cmake --build "$build"

read -r -a BENCH_ARGS <<< "${BENCH_ARGS:-}"
if [ $# -eq 0 ]; then
  set -- $(cd "$build/bench" && ls *_bench 2>/dev/null)
fi
for bench in "$@"; do
  echo "== $bench"
  "$build/bench/$bench" --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "${BENCH_ARGS[@]}"
done
