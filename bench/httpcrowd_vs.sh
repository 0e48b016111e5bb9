#!/usr/bin/env bash
# bench_httpcrowd for two builds of the program in turns, RUNS times each, then each figure's
# min, median and max for both and the ratio of the medians (bench/httpcrowd_vs.py).
#   bench/httpcrowd_vs.sh RUNS OLD NEW [bench_httpcrowd arguments...]
# OLD and NEW are the programs (build/quillmar of each tree); every run's output stays in
# OUT (a new temporary folder by default), with the load before it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=$1
old=$2
new=$3
shift 3
tool=${HTTPCROWD_TOOL:-$here/build-bench/bench/bench_httpcrowd}
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"
echo "runs in $out"
for run in $(seq 1 "$runs"); do
  for side in old new; do
    program=$old
    [[ $side == new ]] && program=$new
    file=$out/$side-$run.txt
    uptime > "$file"
    QUILLMAR_BENCH_PROGRAM=$program "$tool" "$@" >> "$file" 2>&1 || echo "run $run of $side failed: see $file"
    echo "run $run of $side: $(head -n 1 "$file")"
  done
done
python3 "$here/bench/httpcrowd_vs.py" "$out"
