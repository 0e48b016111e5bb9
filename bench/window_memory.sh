#!/usr/bin/env bash
# Heap use of the program with 1 and with N terminal windows (heaptrack), offscreen, each in a
# private home: the heap's peak and the allocation calls from the start until every window has
# opened and painted, then the heap each window beyond the first adds. KEEP=1 keeps the
# recordings (their folder is printed) for heaptrack_gui or heaptrack_print.
#   bench/window_memory.sh [N] [QUILLMAR]
# QUILLMAR defaults to build-bench/quillmar (make bench).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10}
program=${2:-$here/build-bench/quillmar}
command -v heaptrack >/dev/null || { echo "heaptrack is not installed" >&2; exit 2; }
root=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$root"' EXIT

# Prints "allocated_bytes peak_bytes" for a run with $1 windows.
measure() {
  local windows=$1 h=$root/run$1
  mkdir -p "$h/home" "$h/config/Quillmar" "$h/data" "$h/cache" "$h/runtime"
  chmod 700 "$h/runtime" "$h/config/Quillmar"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0">' '<dict>' \
    '<key>Pref_AllowNotifications</key>' '<string>False</string>' '</dict>' '</plist>' \
    > "$h/config/Quillmar/Quillmar_Prefs.plist"
  local docs=()
  for ((i = 0; i < windows; ++i)); do
    printf 'Port = /dev/ttyQMabsent%d\nSkipPortCheck = True\n' "$i" > "$h/w$i.QuillmarSettings"
    docs+=("$h/w$i.QuillmarSettings")
  done
  HOME=$h/home XDG_CONFIG_HOME=$h/config XDG_DATA_HOME=$h/data XDG_CACHE_HOME=$h/cache \
  XDG_RUNTIME_DIR=$h/runtime QT_QPA_PLATFORM=offscreen \
  QT_LOGGING_RULES='quillmar.app.info=true;qt.qpa.*=false' \
    heaptrack -o "$h/heap" "$program" "${docs[@]}" > "$h/out.txt" 2>&1 &
  local pid=$!
  for ((t = 0; t < 600; ++t)); do
    (( $(grep -c opened "$h/out.txt" || true) >= windows )) && break
    sleep 0.1
  done
  sleep 1  # the first paints
  # heaptrack runs the program as a grandchild: find it by this run's documents.
  pkill -TERM -f -- "$h/w0.QuillmarSettings" || true
  wait "$pid" || true
  local file
  file=$(ls "$h"/heap*.zst "$h"/heap*.gz 2>/dev/null | head -1)
  heaptrack_print -f "$file" --print-peaks 0 --print-allocators 0 --print-temporary 0 --print-leaks 0 \
    > "$h/summary.txt" 2>/dev/null || true
  local calls peak
  calls=$(grep -m1 "calls to allocation functions" "$h/summary.txt" | sed 's/.*functions: *//; s/ .*//')
  peak=$(grep -m1 "peak heap memory consumption" "$h/summary.txt" | sed 's/.*consumption: *//')
  echo "$calls|$peak"
}

# heaptrack's sizes (12.10M, 980.5K, 1.2G) in MiB.
mib() {
  awk -v v="$1" 'BEGIN { n = v + 0; u = substr(v, length(v));
    if (u == "K") n /= 1024; else if (u == "G") n *= 1024; else if (u != "M") n /= 1048576;
    printf "%.2f", n }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
[[ -n ${KEEP:-} ]] && echo "recordings in $root"
one=$(measure 1)
many=$(measure "$n")
p1=$(mib "${one##*|}")
pn=$(mib "${many##*|}")
echo "1 window:   peak heap $p1 MiB, ${one%%|*} allocation calls"
echo "$n windows: peak heap $pn MiB, ${many%%|*} allocation calls"
echo "each window after the first: $(awk -v a="$p1" -v b="$pn" -v n="$n" 'BEGIN { printf "%.2f", (b - a) / (n - 1) }') MiB of heap"
