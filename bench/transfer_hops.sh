#!/bin/sh
# Records one XMODEM send of 1 MiB by lrzsz and by the window (bench_filetransfer, one run
# each) with the scheduler's and the system calls' trace points, and prints where a block's
# round trip goes for each sender (transfer_hops.py). Needs perf and root (or a low
# kernel.perf_event_paranoid); tracing slows every process of the chain alike.
#   bench/transfer_hops.sh [FILTER]     e.g. bench/transfer_hops.sh 'Send/XmodemCrc/1MiB'
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCHBUILD:-$here/build-bench}
filter=${1:-Send/Xmodem/1MiB}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QUILLMAR_BENCH_RUNS=1 perf record -q -a -o "$out/perf.data" \
    -e sched:sched_switch -e sched:sched_wakeup \
    -e syscalls:sys_enter_write -e syscalls:sys_exit_read \
    -- "$build/bench/bench_filetransfer" --benchmark_filter="$filter" >/dev/null 2>&1
perf script -i "$out/perf.data" -F comm,tid,cpu,time,event,trace 2>/dev/null > "$out/trace.txt"
size=0x00000084
case $filter in *Crc*) size=0x00000085 ;; esac
python3 "$here/bench/transfer_hops.py" "$out/trace.txt" "$size"
