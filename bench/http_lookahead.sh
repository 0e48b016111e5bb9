#!/usr/bin/env bash
# Memory and time of one HTTP LookAheadHex with 64 MiB held: the program runs offscreen
# with a private home and its HTTP command server on, a python peer sends 64 MiB to its
# TCP client window, then one request is timed and the peak resident size read before and
# after it (VmHWM).
#
#   bench/http_lookahead.sh [PROGRAM]      (default build-bench/quillmar, else build/quillmar)
set -u
bin=${1:-}
[ -z "$bin" ] && { [ -x build-bench/quillmar ] && bin=build-bench/quillmar || bin=build/quillmar; }
h=$(mktemp -d); mkdir -p $h/.config/Quillmar
hp=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
tp=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
HOME=$h XDG_CONFIG_HOME=$h/.config QT_QPA_PLATFORM=offscreen $bin >/dev/null 2>&1 & p0=$!; sleep 3; kill $p0; wait $p0
python3 - $h/.config/Quillmar/Quillmar_Prefs.plist $hp <<'PY'
import sys,re
f,port=sys.argv[1],sys.argv[2]; s=open(f).read()
s=re.sub(r'(<key>Pref_HTTPSocketEnable</key>\s*<string>)False', r'\1True', s)
s=re.sub(r'(<key>Pref_HTTPSocketPort</key>\s*<string>)8080', r'\g<1>'+port, s)
open(f,'w').write(s)
PY
printf 'Port = TCP:127.0.0.1:%s\nRXBufferSize = 70000000\n' $tp > $h/w.QuillmarSettings
python3 - $tp <<'PY' &
import socket,sys
s=socket.socket();s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1);s.bind(("127.0.0.1",int(sys.argv[1])));s.listen(1)
c,_=s.accept();c.sendall(bytes(range(256))*(256*1024));import time;time.sleep(60)
PY
peer=$!
sleep 0.5
HOME=$h XDG_CONFIG_HOME=$h/.config QT_QPA_PLATFORM=offscreen $bin $h/w.QuillmarSettings >/dev/null 2>&1 &
pid=$!
sleep 2
ask() { curl -s -d "WINID=$wid&CMD=$1&DATA=${2:-}" http://127.0.0.1:$hp/ | sed -n 's|<pre>\(.*\)</pre>|\1|p'; }
wid=0; wid=$(ask WindowID 0); echo "window $wid"; ask Connect; ask IsConnected
for i in $(seq 1 100); do
  n=$(ask BytesAvailable)
  [ "$n" = "67108864" ] && break; sleep 0.3; done
echo "held: $n"
before=$(awk '/VmHWM/{print $2}' /proc/$pid/status); rss=$(awk '/VmRSS/{print $2}' /proc/$pid/status)
s=$(date +%s.%N)
echo "page bytes: $(curl -s -d "WINID=$wid&CMD=LookAheadHex&DATA=" http://127.0.0.1:$hp/ | wc -c)"
e=$(date +%s.%N)
after=$(awk '/VmHWM/{print $2}' /proc/$pid/status)
echo "rss before ${rss} kB, peak before ${before} kB, peak after ${after} kB, request $(echo "$e - $s" | bc) s"
kill $pid $peer; wait 2>/dev/null; rm -rf $h
