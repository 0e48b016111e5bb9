#!/bin/sh
# Instructions from the process start to the first window's show(), counted by callgrind
# (a figure that holds on a loaded machine, unlike wall time), offscreen with a private home
# that a first run has filled. Prints the total and the shares of the dynamic loader, of the
# font database's first build and of the rest, then a minimal Qt widget program's figures for
# comparison (the same font database build is paid by any program that lays out text).
#
#   bench/startup_instructions.sh [QUILLMAR]      (default build-bench/quillmar)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build-bench/quillmar}
command -v valgrind >/dev/null || { echo "missing: valgrind" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/config/Quillmar" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime" "$root/config/Quillmar"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0">' '<dict>' \
    '<key>Pref_AllowNotifications</key>' '<string>False</string>' '</dict>' '</plist>' \
    > "$root/config/Quillmar/Quillmar_Prefs.plist"
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
    XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/runtime QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES='qt.qpa.*=false'

# The sum of the inclusive counts of the functions matching a pattern, at their outermost call.
share() {
    callgrind_annotate --inclusive=yes "$1" 2>/dev/null | grep -E "$2" | head -1 |
        awk '{ gsub(",", "", $1); print $1 + 0 }'
}
report() {
    total=$(grep -E '^summary:' "$2" | awk '{ print $2 }')
    loader=$(share "$2" 'dl_start ')
    fonts=$(share "$2" 'QFontDatabasePrivate::ensureFontDatabase')
    fcinit=$(share "$2" ':FcInit ')
    awk -v n="$1" -v t="$total" -v l="$loader" -v f="$fonts" -v c="$fcinit" 'BEGIN {
        printf "%-10s total %6.1f M   loader %5.1f M   font database %5.1f M (fontconfig init %5.1f M)   rest %6.1f M\n",
               n, t / 1e6, l / 1e6, f / 1e6, c / 1e6, (t - l - f) / 1e6 }'
}

timeout 20 "$program" >/dev/null 2>&1 &
pid=$!
sleep 5
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# Dumped as the first window has been shown (App::FirstWindowShown is entered right after).
( cd "$root" && timeout 120 valgrind --tool=callgrind --callgrind-out-file="$root/cg.out" \
    --dump-before='App::FirstWindowShown*' "$program" >/dev/null 2>&1 ) &
pid=$!
for _ in $(seq 1 240); do
    [ -s "$root/cg.out.1" ] && break
    sleep 0.5
done
sleep 1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ -s "$root/cg.out.1" ] || { echo "no profile of the start" >&2; exit 1; }
report quillmar "$root/cg.out.1"

# A bare window with a line edit: Qt's own share.
cat > "$root/bare.cpp" <<'EOF'
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
EOF
if g++ -O2 -fPIC "$root/bare.cpp" -o "$root/bare" $(pkg-config --cflags --libs Qt6Widgets) 2>/dev/null; then
    ( cd "$root" && valgrind --tool=callgrind --callgrind-out-file="$root/bare.out" \
        --dump-before='QCoreApplication::exec*' "$root/bare" >/dev/null 2>&1 ) || true
    [ -s "$root/bare.out.1" ] && report bare "$root/bare.out.1"
fi
