#!/usr/bin/env python3
# Where a block's round trip goes, from `perf script` output of an XMODEM send (see
# transfer_hops.sh). For each sender (lrzsz's sx and the window's thread) and each block:
#  - the hops of the chain: every read and write of the relays (socat) and the receiver (rx)
#    from the block's write to the sender's wake-up on the answer (median offsets);
#  - the sender's own part: wake-up to running, running to the next block's write;
#  - the wake-up of the sender after the last relay hop, split by whether the sender's CPU
#    had run another task of the chain since the sender slept (idle time before the wake).
#   transfer_hops.py PERF_SCRIPT_TEXT [BLOCK_BYTES_HEX]
import re
import statistics as st
import sys
from collections import Counter

PAT = re.compile(r'\s*(.+?)\s+(\d+)\s+\[(\d+)\]\s+([\d.]+):\s+(\S+):\s*(.*)$')


def load(path):
    ev = []
    for line in open(path, errors='replace'):
        m = PAT.match(line)
        if m:
            ev.append((float(m[4]), m[1], int(m[2]), int(m[3]), m[5], m[6]))
    ev.sort(key=lambda e: e[0])
    return ev


def us(xs):
    return 'median %6.1f  mean %6.1f' % (st.median(xs) * 1e6, st.mean(xs) * 1e6) if xs else 'none'


def is_block_write(e, tid, size):
    return e[2] == tid and e[4] == 'syscalls:sys_enter_write' and e[5].endswith('count: ' + size)


def woke(e, tid):
    return e[4] == 'sched:sched_wakeup' and (' pid=%d ' % tid) in e[5]


def analyse(ev, tid, name, size):
    writes = [i for i, e in enumerate(ev) if is_block_write(e, tid, size)]
    if len(writes) < 10:
        return
    lo, hi = ev[writes[0]][0], ev[writes[-1]][0]
    print('%s (thread %d): %d blocks, %.3f s' % (name, tid, len(writes), hi - lo))

    # The chain of one block, from its write to the sender's wake-up.
    chains = Counter()
    offsets = {}
    own = []
    for a, b in zip(writes, writes[1:]):
        t0 = ev[a][0]
        steps, first, wake, run = [], None, None, None
        for e in ev[a + 1:b + 1]:
            if first is None and e[1] in ('socat', 'rx') and e[4] in ('syscalls:sys_enter_write', 'syscalls:sys_exit_read'):
                what = ('write ' + str(int(e[5].rsplit(' ', 1)[-1], 16))) if 'write' in e[4] else ('read ' + str(int(e[5].strip(), 16)))
                steps.append((e[1] + ' ' + what, e[0] - t0))
            elif woke(e, tid):
                first = e[0] if first is None else first
                wake, run = e[0], None
            elif wake is not None and e[4] == 'sched:sched_switch' and ('next_pid=%d ' % tid) in e[5]:
                run = e[0]
        if wake is None or run is None:
            continue
        steps.append(('sender woken', first - t0))
        key = tuple(s[0] for s in steps)
        chains[key] += 1
        offsets.setdefault(key, []).append([s[1] for s in steps])
        own.append((run - wake, ev[b][0] - run))
    key, n = chains.most_common(1)[0]
    print('  most common chain (%d of %d blocks), median offset from the block\'s write, µs:' % (n, len(writes) - 1))
    prev = 0.0
    for k, step in enumerate(key):
        m = st.median(x[k] for x in offsets[key])
        print('    %-22s %7.1f  (+%.1f)' % (step, m * 1e6, (m - prev) * 1e6))
        prev = m
    print('  woken -> running           ', us([o[0] for o in own]))
    print('  running -> next block write', us([o[1] for o in own]))

    # The sender's wake-up after the last relay hop, by what its CPU did meanwhile.
    last_task = {}
    since = {}
    split = {True: [], False: []}
    for i, e in enumerate(ev):
        if e[4] == 'sched:sched_switch':
            prev_comm = re.search(r'prev_comm=(\S+)', e[5])[1]
            if not prev_comm.startswith('swapper'):
                last_task[e[3]] = prev_comm
            since[e[3]] = e[0]
        if not (lo < e[0] < hi) or not woke(e, tid):
            continue
        cpu = int(re.search(r'target_cpu=(\d+)', e[5])[1])
        kworker = next((f for f in reversed(ev[max(0, i - 100):i])
                        if f[1].startswith('kworker') and f[4] == 'sched:sched_switch'), None)
        if kworker is None or e[0] - kworker[0] > 0.0005:
            continue
        shared = last_task.get(cpu, name) != name
        split[shared].append((e[0] - kworker[0], e[0] - since.get(cpu, e[0])))
    for shared, label in ((True, 'another task ran on its CPU'), (False, 'its CPU stayed idle')):
        v = split[shared]
        if v:
            print('  wake after the last hop, %-28s %5d blocks: %s; CPU idle before, median %.0f µs'
                  % (label, len(v), us([x[0] for x in v]), st.median(x[1] for x in v) * 1e6))


def main():
    ev = load(sys.argv[1])
    size = sys.argv[2] if len(sys.argv) > 2 else '0x00000084'
    senders = {}
    for e in ev:
        if e[4] == 'syscalls:sys_enter_write' and e[5].endswith('count: ' + size) and e[1] not in ('socat', 'rx'):
            senders.setdefault(e[2], e[1])
    for tid, name in senders.items():
        analyse(ev, tid, name, size)


if __name__ == '__main__':
    main()
