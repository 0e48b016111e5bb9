#!/usr/bin/env python3
"""The figures of bench_httpcrowd runs of two builds (old-N.txt and new-N.txt in a folder,
as bench/httpcrowd_vs.sh leaves them): for each, the min, median and max over the runs of
each build and the ratio of the medians (new / old).

    python3 bench/httpcrowd_vs.py FOLDER
"""
import glob
import os
import re
import statistics
import sys


def figures(path):
    """{figure name: value} of one run."""
    out = {}
    for line in open(path, errors='replace'):
        cells = [c.split() for c in line.strip().split('|')]
        head = cells[0] if cells else []
        m = re.match(r'\s*threads, HTTP server on and idle: (\d+):', line)
        if m:
            out['threads of the program, idle'] = float(m.group(1))
        elif len(head) == 2 and head[0] in ('pages', 'quick', 'fields') and len(cells) >= 7:
            mode, n = head[0], head[1]
            whole, busy, other = (float(v) for v in cells[1])
            owner = cells[4]
            then, peak, after = (float(v) for v in cells[5])
            key = '%s %s: ' % (mode, n)
            out[key + 'whole answers'] = whole
            if mode == 'quick':
                out[key + 'not answered 200 (503 + other)'] = busy + other
            else:
                out[key + '503'] = busy
                out[key + 'other'] = other
            out[key + 'whole/s'] = float(cells[2][0])
            out[key + 'CPU ms per whole answer'] = float(cells[3][0])
            out[key + "owner's worst ms"] = float(owner[2])
            out[key + "owner's failed"] = float(owner[3])
            out[key + 'MiB before'] = then
            out[key + 'peak rise MiB'] = peak - then
            out[key + 'MiB after'] = after
            out[key + "clients' busiest thread %"] = busiest(cells[6][0])
        elif len(head) == 2 and head[1] == 'slow' and len(cells) >= 9:
            key = 'slow bodies %s: ' % head[0]
            out[key + 'CPU ms/s alone'] = float(cells[2][0])
            out[key + "owner's worst ms alone"] = float(cells[3][2])
            out[key + 'slow clients cut'] = float(cells[4][1])
            out[key + '16 quick: answers/s'] = float(cells[5][0])
            out[key + '16 quick: not 200'] = float(cells[5][1]) + float(cells[5][2])
            out[key + 'CPU ms/s beside quick'] = float(cells[6][0])
            out[key + "owner's worst ms beside quick"] = float(cells[7][2])
            out[key + "clients' busiest thread % beside quick"] = busiest(cells[8][1])
        elif len(head) >= 3 and head[1] == 'KB' and head[2] == 'heads' and len(cells) >= 5:
            key = 'heads of %s KB in pieces: ' % head[0]
            out[key + 'whole answers'] = float(cells[1][0])
            out[key + 'not 200'] = float(cells[1][1]) + float(cells[1][2])
            out[key + 'head KB/s'] = float(cells[2][0])
            out[key + 'CPU ms per KB of head'] = float(cells[3][0])
            out[key + "owner's worst ms"] = float(cells[4][2])
            out[key + "clients' busiest thread %"] = busiest(cells[5][0])
    return out


def spread(values):
    if not values:
        return '-'
    return '%s / %s / %s' % tuple(fmt(v) for v in (min(values), statistics.median(values), max(values)))


def fmt(v):
    if v == int(v):
        return '%d' % v
    return '%.3f' % v if abs(v) < 10 else '%.1f' % v


def busiest(cell):
    """The busiest client thread's share of a processor, of "all%/busiest%"."""
    return float(cell.split('/')[1].rstrip('%'))


def main():
    folder = sys.argv[1]
    runs = {side: [figures(p) for p in sorted(glob.glob(os.path.join(folder, side + '-*.txt')))] for side in ('old', 'new')}
    names = []
    for side in ('old', 'new'):
        for run in runs[side]:
            for name in run:
                if name not in names:
                    names.append(name)
    print('| figure | old min / median / max | new min / median / max | new / old |')
    print('| --- | --- | --- | --- |')
    for name in names:
        old = [r[name] for r in runs['old'] if name in r]
        new = [r[name] for r in runs['new'] if name in r]
        ratio = '-'
        if old and new and statistics.median(old) != 0:
            ratio = '%.2f' % (statistics.median(new) / statistics.median(old))
        print('| %s | %s | %s | %s |' % (name, spread(old), spread(new), ratio))
    print('runs: old %d, new %d' % (len(runs['old']), len(runs['new'])))


main()
