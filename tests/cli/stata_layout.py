#!/usr/bin/env python3
"""Reads a .dta file of format 105, 108, 110 or 113 strictly by Stata's own
description of that format and prints what it holds as JSON. Every byte is
accounted for: names and texts end in a zero byte within their field and are
zero-padded, the expansion fields end in their terminator, and the file ends
right after the last value label table (an end-of-file byte 26 is allowed).
Any deviation stops with a message naming the offset.

Usage: stata_layout.py FILE.dta

Layouts (offsets from the start of each part):
  header      format(1) byteorder(1: high first, 2: low first) filetype(1)=1
              unused(1)=0 nvar(2) nobs(4) data_label(32 for 105, else 81)
              time_stamp(18)
  typlist     nvar bytes: 105/108/110 'b' 'i' 'l' 'f' 'd', strN = 127 + N;
              113 251-255, strN = N (1-244)
  varlist     nvar x 9 (105, 108) or 33 (110, 113)
  srtlist     2 x (nvar + 1)
  fmtlist     nvar x 12
  lbllist     nvar x 9 or 33
  varlabels   nvar x 32 (105) or 81
  expansion   type(1) len(2 before 110, else 4) contents(len), until 0 0
  data        nobs rows of the variables' widths
  value label tables, until the end of the file:
    105       n(2) labname(10: 9 with its zero, and a padding byte)
              value(2) x n, label(8) x n
    108       len(4) labname(9) padding(3) n(4) txtlen(4) off(4) x n
              val(4) x n txt(txtlen); len = 8 + 8n + txtlen
    110, 113  as 108 with labname(33)
"""
import json
import struct
import sys


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.order = '<'

    def take(self, n, what):
        if self.pos + n > len(self.data):
            raise Fault(f'{what} at {self.pos}: the file ends after {len(self.data)} bytes')
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def num(self, code, what):
        size = struct.calcsize(code)
        return struct.unpack(self.order + code, self.take(size, what))[0]

    def text(self, width, what, terminated=True):
        """A zero-padded text field; with `terminated` it must hold a zero."""
        at = self.pos
        b = self.take(width, what)
        end = b.find(b'\0')
        if end < 0:
            if terminated:
                raise Fault(f'{what} at {at}: no zero byte within {width} bytes')
            end = width
        if any(b[end:]):
            raise Fault(f'{what} at {at}: bytes after the text are not zero: {b!r}')
        return b[:end].decode('cp1252')

    def zeros(self, n, what):
        at = self.pos
        if any(self.take(n, what)):
            raise Fault(f'{what} at {at}: {n} bytes must be zero')


def read(data):
    r = Reader(data)
    fmt = r.num('B', 'format')
    if fmt not in (105, 108, 110, 113):
        raise Fault(f'format byte {fmt}')
    order = r.num('B', 'byte order')
    if order not in (1, 2):
        raise Fault(f'byte order {order}')
    r.order = '>' if order == 1 else '<'
    if r.num('B', 'file type') != 1:
        raise Fault('file type is not 1')
    r.zeros(1, 'unused header byte')
    nvar = r.num('H', 'nvar')
    nobs = r.num('i', 'nobs')
    label_len = 32 if fmt == 105 else 81
    name_len = 9 if fmt < 110 else 33
    out = {
        'format': fmt, 'byteorder': order, 'nvar': nvar, 'nobs': nobs,
        'data_label': r.text(label_len, 'data label'),
        'time_stamp': r.text(18, 'time stamp'),
    }
    codes = list(r.take(nvar, 'typlist'))
    types = []
    for c in codes:
        if fmt == 113:
            named = {251: 'byte', 252: 'int', 253: 'long', 254: 'float', 255: 'double'}
            if c in named:
                types.append(named[c])
            elif 1 <= c <= 244:
                types.append(f'str{c}')
            else:
                raise Fault(f'type code {c}')
        else:
            named = {ord('b'): 'byte', ord('i'): 'int', ord('l'): 'long', ord('f'): 'float', ord('d'): 'double'}
            if c in named:
                types.append(named[c])
            elif c >= 128:
                types.append(f'str{c - 127}')
            else:
                raise Fault(f'type code {c}')
    names = [r.text(name_len, f'name {i}') for i in range(nvar)]
    r.zeros(2 * (nvar + 1), 'srtlist')
    formats = [r.text(12, f'format {i}') for i in range(nvar)]
    lblnames = [r.text(name_len, f'label name {i}') for i in range(nvar)]
    varlabels = [r.text(label_len, f'variable label {i}') for i in range(nvar)]
    while True:
        kind = r.num('B', 'expansion type')
        length = r.num('h' if fmt < 110 else 'i', 'expansion length')
        if kind == 0 and length == 0:
            break
        r.take(length, 'expansion field')
    out['variables'] = [
        {'name': n, 'type': t, 'format': f, 'value_labels': l, 'label': v}
        for n, t, f, l, v in zip(names, types, formats, lblnames, varlabels)]

    def value(t):
        if t.startswith('str'):
            return r.text(int(t[3:]), 'string value', terminated=False)
        if t in ('float', 'double'):
            raw = r.take(4 if t == 'float' else 8, t)
            x = struct.unpack(r.order + ('f' if t == 'float' else 'd'), raw)[0]
            limit = 2.0 ** (127 if t == 'float' else 1023)
            if x < limit:
                return x
            if fmt < 113:
                if x != limit:
                    raise Fault(f'{t} value {x!r} is no number and not missing')
                return '.'
            bits = struct.unpack(r.order + ('I' if t == 'float' else 'Q'), raw)[0]
            code = (bits >> (11 if t == 'float' else 40)) & 0xFF
            if bits != (0x7F000000 if t == 'float' else 0x7FE0000000000000) + (code << (11 if t == 'float' else 40)) \
                    or code > 26:
                raise Fault(f'{t} missing value with bits {bits:#x}')
            return '.' + ('' if code == 0 else chr(ord('a') + code - 1))
        size = {'byte': 'b', 'int': 'h', 'long': 'i'}[t]
        x = r.num(size, t)
        if fmt < 113:
            return '.' if x == {'byte': 127, 'int': 32767, 'long': 2147483647}[t] else x
        first = {'byte': 101, 'int': 32741, 'long': 2147483621}[t]
        if x < first:
            return x
        if x > first + 26:
            raise Fault(f'{t} value {x} is beyond the missing codes')
        return '.' + ('' if x == first else chr(ord('a') + x - first - 1))

    out['rows'] = [[value(t) for t in types] for _ in range(nobs)]

    tables = []
    while r.pos < len(data):
        if data[r.pos:] == b'\x1a':
            break
        at = r.pos
        if fmt == 105:
            n = r.num('H', 'label count')
            name = r.text(10, 'label table name')
            if len(name) > 8:
                raise Fault(f'label table name at {at}: more than 8 characters')
            values = [r.num('h', 'label value') for _ in range(n)]
            labels = [r.text(8, 'label', terminated=False) for _ in range(n)]
        else:
            length = r.num('i', 'label table length')
            name = r.text(9 if fmt == 108 else 33, 'label table name')
            r.zeros(3, 'label table padding')
            start = r.pos
            n = r.num('i', 'label count')
            txtlen = r.num('i', 'label text length')
            if length != 8 + 8 * n + txtlen:
                raise Fault(f'label table at {at}: length {length} is not 8 + 8 x {n} + {txtlen}')
            offsets = [r.num('i', 'label offset') for _ in range(n)]
            values = [r.num('i', 'label value') for _ in range(n)]
            txt = r.take(txtlen, 'label texts')
            labels = []
            for o in offsets:
                end = txt.find(b'\0', o)
                if o < 0 or o >= txtlen or end < 0:
                    raise Fault(f'label table at {at}: offset {o} has no text ending in a zero byte')
                labels.append(txt[o:end].decode('cp1252'))
            if r.pos - start != length:
                raise Fault(f'label table at {at}: read {r.pos - start} bytes, the length says {length}')
        tables.append({'name': name, 'entries': [[v, l] for v, l in zip(values, labels)]})
    out['value_labels'] = tables
    return out


def main():
    data = open(sys.argv[1], 'rb').read()
    try:
        result = read(data)
    except Fault as e:
        sys.exit(f'{sys.argv[1]}: {e}')
    json.dump(result, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
