#!/bin/sh
# Transfer throughput against lrzsz in one run: a terminal window against lrzsz and lrzsz
# against lrzsz over the same kind of link (a socat pty pair), every mode, both directions,
# 1 and 4 MiB. Prints the load average before and after, and per case the medians of both
# throughputs and of the pair-by-pair ratio (lrzsz's time over ours: 1.0 is as fast as
# lrzsz, higher is faster). A block's round trip passes five processes (the two socat relays,
# the receiver and the sender), so where the kernel places them moves a single run by up to
# 20 % and a median of 5 by about 5 %: compare builds with 9 runs or more.
#
#   bench/transfers.sh [RUNS] [FILTER]     e.g. bench/transfers.sh 3 '1MiB'
#
# Builds the benchmark into build-bench (Release) first when it is missing.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCHBUILD:-$here/build-bench}
runs=${1:-9}
filter=${2:-.}
bin=$build/bench/bench_filetransfer
if [ ! -x "$bin" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" -j 2 --target bench_filetransfer
fi
for tool in socat sx rx sb rb; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps)" >&2; exit 1; }
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)   cores: $(nproc)"
QUILLMAR_BENCH_RUNS=$runs "$bin" --benchmark_filter="$filter" --benchmark_counters_tabular=true 2>&1 |
    grep -v 'does not support'
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
