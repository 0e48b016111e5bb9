#!/usr/bin/env bash
# Time to the first window of Quillmar against another program (CuteCom by default), run in
# turn under one X server, each with a private home that the warm-up run fills.
#   bench/startup_vs.sh [RUNS] [QUILLMAR] [OTHER ...]
# QUILLMAR defaults to build-bench/quillmar (make bench), OTHER to cutecom. More programs may
# follow (two Quillmar builds before and after a change, then the reference): each is
# compared with the last one named, run by run. A program is a command line split at blanks,
# so "LD_LIBRARY_PATH=/old /old/quillmar" runs a copied build. With MOVED=1 every run
# is the first start after the program moved (bench/as_moved.sh wraps each program).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-11}
programs=("${2:-$here/build-bench/quillmar}")
if (($# > 2)); then
  programs+=("${@:3}")
else
  programs+=(cutecom)
fi
tool=${FIRSTWINDOW_TOOL:-$here/build-bench/bench/bench_firstwindow}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
homeFor() {
  local h=$root/$1
  mkdir -p "$h/home" "$h/config/Quillmar" "$h/data" "$h/cache" "$h/runtime"
  chmod 700 "$h/runtime" "$h/config/Quillmar"
  # Preferences already set, as on any start after the first.
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0">' '<dict>' \
    '<key>Pref_AllowNotifications</key>' '<string>False</string>' '</dict>' '</plist>' \
    > "$h/config/Quillmar/Quillmar_Prefs.plist"
  echo "env HOME=$h/home XDG_CONFIG_HOME=$h/config XDG_DATA_HOME=$h/data XDG_CACHE_HOME=$h/cache XDG_RUNTIME_DIR=$h/runtime"
}
commands=()
for i in "${!programs[@]}"; do
  if [[ ${MOVED:-0} == 1 ]]; then
    commands+=("$(homeFor "p$i") $here/bench/as_moved.sh ${programs[$i]}")
  else
    commands+=("$(homeFor "p$i") ${programs[$i]}")
  fi
done
if [[ -n ${DISPLAY:-} ]]; then
  exec "$tool" -n "$runs" "${commands[@]}"
fi
xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" -n "$runs" "${commands[@]}"
