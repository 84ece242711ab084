#!/usr/bin/env python3
"""Checks the statistics of a codebook printed by quendra-cli against pandas.

Usage: codebook_stats.py DATAFILE CODEBOOK_OUTPUT [MISSINGFIELD=VALUE ...]

The data file is read here on its own (fixed-width records after the field
lines), so nothing of the program's reader is trusted. Each FIELD=VALUE names
a declared missing value: it is left out of the range, mean and spread (the
same number written otherwise too), but stays in the frequencies."""

import re
import sys

import numpy as np
import pandas as pd

NUMERIC = {0, 6, 12}
DATES = {2, 10, 11, 16, 19, 20}
DATE_FORMATS = {2: '%m/%d/%Y', 10: '%m/%d/%Y', 11: '%d/%m/%Y', 16: '%d/%m/%Y', 19: '%Y/%m/%d', 20: '%Y/%m/%d'}


def read_rec(path):
    raw = open(path, 'rb').read().decode('cp1252')
    lines = raw.split('\r\n')
    count = int(lines[0].split()[0])
    fields = []
    for line in lines[1:1 + count]:
        nums = [int(line[12 + 4 * i:16 + 4 * i]) for i in range(8)]
        ftype, length = nums[5], nums[6]
        decimals = 0
        if ftype >= 100:
            ftype, decimals = 6, ftype - 100
        fields.append((line[1:11].strip(), ftype, length, decimals))
    data_len = sum(f[2] for f in fields if f[1] != 15)
    n_lines = (data_len + 77) // 78 if data_len else 1
    body = lines[1 + count:]
    records, deleted = [], []
    for r in range(0, len(body) - n_lines + 1, n_lines):
        chunk = body[r:r + n_lines]
        if not chunk[-1]:
            break
        text = ''.join(part[:-1] for part in chunk)
        deleted.append(chunk[-1].endswith('?'))
        row, pos = [], 0
        for name, ftype, length, _ in fields:
            row.append(text[pos:pos + length].strip())
            pos += length
        records.append(row)
    frame = pd.DataFrame(records, columns=[f[0] for f in fields], dtype=str)
    return fields, frame[~pd.Series(deleted, dtype=bool)].reset_index(drop=True) if len(records) else frame


def blocks(text):
    """Field name -> the lines of its block in the codebook."""
    out, current = {}, None
    for line in text.split('\n'):
        m = re.match(r'^(\S+) -+ ', line + ' ')
        if m and not line.startswith(' '):
            current = m.group(1)
            out[current] = []
        elif current:
            out[current].append(line)
    return out


def item(block, label):
    for line in block:
        m = re.match(r'^\s+' + re.escape(label) + r':  (.*)$', line)
        if m:
            return m.group(1)
    return None


def main():
    path, report = sys.argv[1], open(sys.argv[2], encoding='utf-8').read()
    declared = {}
    for arg in sys.argv[3:]:
        name, value = arg.split('=', 1)
        declared.setdefault(name, []).append(value)
    fields, df = read_rec(path)
    used = len(df)
    found = blocks(report)
    failures = 0

    def check(what, got, want):
        nonlocal failures
        if got != want:
            print('FAIL: %s: codebook %r, pandas %r' % (what, got, want))
            failures += 1

    m = re.search(r'Used in codebook:\s+(\d+) records', report)
    check('records used', int(m.group(1)) if m else None, used)
    for name, ftype, length, decimals in fields:
        if ftype == 15:
            continue
        block = found.get(name)
        if block is None:
            print('FAIL: no block for %s' % name)
            failures += 1
            continue
        col = df[name] if used else pd.Series([], dtype=str)
        empty = col == ''
        values = col.where(~empty, '.')
        numbers = pd.Series([], dtype=float)
        missing = int(empty.sum())
        codes = declared.get(name, [])
        if ftype in NUMERIC:
            numbers = pd.to_numeric(col[~empty].str.replace(',', '.', regex=False), errors='coerce')
            missing += int(numbers.isna().sum())
            numbers = numbers.dropna()
            numbers = numbers[~numbers.isin([float(c) for c in codes])]
        miss = item(block, 'missing') or ''
        check(name + ' missing', miss.split('  (')[0], '%d/%d' % (missing, used))
        check(name + ' unique values', item(block, 'unique values'), str(values.nunique()))
        if ftype in (0, 6):
            lo = numbers.min() if len(numbers) else 0.0
            hi = numbers.max() if len(numbers) else 0.0
            if ftype == 0:
                want = '[%d ; %d]' % (round(lo), round(hi))
            else:
                want = '[%s ; %s]' % (('%*.*f' % (length, decimals, lo)).strip(), ('%*.*f' % (length, decimals, hi)).strip())
            check(name + ' range', item(block, 'range'), want)
        if ftype in DATES:
            kept = col[~empty & ~col.isin(codes)]
            dates = pd.to_datetime(kept, format=DATE_FORMATS[ftype], errors='coerce').dropna()
            if len(dates):
                want = '[%s ; %s]' % (dates.min().strftime(DATE_FORMATS[ftype]), dates.max().strftime(DATE_FORMATS[ftype]))
            else:
                want = '[0 ; 0]'
            check(name + ' range', item(block, 'range'), want)
        mean = item(block, 'mean')
        if mean is not None:
            if len(numbers):
                check(name + ' mean', mean, '%.4f' % np.mean(numbers.to_numpy()))
                check(name + ' std. dev.', item(block, 'std. dev.'), '%.4f' % np.std(numbers.to_numpy(), ddof=0))
            else:
                check(name + ' mean', mean, 'n/a')
        # Frequency table rows: count, percentage and value.
        rows = []
        in_table = False
        for line in block:
            if 'tabulation:' in line:
                in_table = True
                continue
            if in_table:
                m = re.match(r'^\s{25}\s*(\d+)\s+(\d+\.\d)\s+(\S+)', line)
                if not m:
                    break
                rows.append((m.group(3), int(m.group(1)), m.group(2)))
        if in_table:
            freq = values.value_counts()
            want = {v: (int(c), '%.1f' % (100.0 * c / used)) for v, c in freq.items()}
            got = {v: (c, p) for v, c, p in rows}
            check(name + ' frequencies', got, want)
    print('%d fields checked, %d failures' % (len([f for f in fields if f[1] != 15]), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
