#!/usr/bin/env python3
"""Writes worksheet fixtures from the published record layout of the 1-2-3 file format.

Every record is a little-endian type word, a body-length word and the body; a cell body is the
format byte, the column word, the row word and the value from byte 5.

    wks_fixtures.py DIR

writes into DIR:
  file_order.wk1    version 0x0406, cells row by row, every format kind
  column_order.wk1  version 0x0404, the same cells column by column
  by_column.wks     no version record: labels carry a length byte after their prefix
  dates.txt         "serial MM-DD" lines, the dates computed with datetime
"""
import datetime
import struct
import sys


def record(kind, body):
    return struct.pack('<HH', kind, len(body)) + body


def cell(kind, fmt, column, row, value):
    return record(kind, struct.pack('<BHH', fmt, column, row) + value)


def integer(fmt, column, row, value):
    return cell(13, fmt, column, row, struct.pack('<h', value))


def number(fmt, column, row, value):
    return cell(14, fmt, column, row, struct.pack('<d', value))


def formula(fmt, column, row, value):
    # The stored value, then an empty formula: a length word of 0.
    return cell(16, fmt, column, row, struct.pack('<dH', value, 0))


def label(column, row, text, length_byte=False):
    prefix, body = text[:1], text[1:].encode('ascii')
    if length_byte:
        return cell(15, 0xFF, column, row, prefix.encode('ascii') + bytes([len(body)]) + body)
    return cell(15, 0xFF, column, row, prefix.encode('ascii') + body + b'\0')


def string(column, row, text):
    return cell(51, 0xFF, column, row, text.encode('ascii') + b'\0')


def window(default_format, default_width):
    body = bytearray(32)
    body[4] = default_format
    body[6] = default_width
    return record(7, bytes(body))


def column_width(column, width):
    return record(8, struct.pack('<HB', column, width))


DATE = 0x7A  # special type, kind 10
ALT_DATE = 0x55
GENERAL = 0x71
FIXED = 0x00  # + decimals
COMMA = 0x40  # + decimals
PERCENT = 0x30  # + decimals
PLUS_MINUS = 0x70

# (row, column, record maker) of the main sheet; columns 0 to 4, the widths of 1 and 3 given.
CELLS = [
    (0, 0, lambda c, r: label(c, r, "'Item")),
    (0, 1, lambda c, r: label(c, r, '"Amount')),
    (0, 2, lambda c, r: label(c, r, '^Mid')),
    (0, 3, lambda c, r: label(c, r, '\\-')),
    (0, 4, lambda c, r: label(c, r, "'  kept")),
    (1, 0, lambda c, r: label(c, r, "'fixed")),
    (1, 1, lambda c, r: number(FIXED + 2, c, r, 3.14159)),
    (1, 2, lambda c, r: number(FIXED + 0, c, r, 2.5)),
    (1, 3, lambda c, r: integer(FIXED + 3, c, r, 42)),
    (1, 4, lambda c, r: number(FIXED + 1, c, r, -7.25)),
    (2, 0, lambda c, r: label(c, r, "'comma")),
    (2, 1, lambda c, r: number(COMMA + 2, c, r, 1234567.5)),
    (2, 2, lambda c, r: number(COMMA + 0, c, r, -9876543.0)),
    (2, 3, lambda c, r: integer(COMMA + 0, c, r, 31000)),
    (2, 4, lambda c, r: formula(COMMA + 1, c, r, 12345.25)),
    (3, 0, lambda c, r: label(c, r, "'general")),
    (3, 1, lambda c, r: number(GENERAL, c, r, 0.125)),
    (3, 2, lambda c, r: number(FIXED + 2, c, r, 1e-3)),
    (3, 3, lambda c, r: number(0xFF, c, r, 6.5)),
    (3, 4, lambda c, r: integer(GENERAL, c, r, -12)),
    (4, 0, lambda c, r: label(c, r, "'date")),
    (4, 1, lambda c, r: number(DATE, c, r, 36526)),
    (4, 2, lambda c, r: integer(DATE, c, r, 367)),
    (4, 3, lambda c, r: number(ALT_DATE, c, r, 45000)),
    (4, 4, lambda c, r: formula(DATE, c, r, 61)),
    (6, 0, lambda c, r: formula(FIXED + 2, c, r, 0.0)),
    (6, 2, lambda c, r: label(c, r, '"  right')),
    (6, 4, lambda c, r: number(PERCENT + 2, c, r, 0.5)),
]


def sheet(order, version):
    out = record(0, struct.pack('<H', version))
    out += window(GENERAL, 8)
    out += column_width(1, 14) + column_width(3, 6)
    cells = sorted(CELLS, key=(lambda t: (t[0], t[1])) if order == 'row' else (lambda t: (t[1], t[0])))
    for row, column, make in cells:
        out += make(column, row)
    return out + record(1, b'')


def by_column_sheet():
    out = window(FIXED + 1, 10)
    out += column_width(0, 5)
    out += label(0, 0, "'ab", True) + number(0xFF, 0, 1, 2.25) + label(0, 2, '\\*', True)
    out += label(1, 0, '"xyz', True) + integer(0xFF, 1, 2, 7)
    out += number(FIXED + 3, 2, 1, 1.0) + number(PLUS_MINUS, 2, 2, 3.0)
    out += formula(FIXED + 2, 3, 0, 0.0) + string(3, 0, 'from formula')
    return out + record(1, b'')


def sheet_date(serial):
    # The sheet counts a 29 February 1900; from 1 March 1900 on its serials are one ahead.
    if serial == 60:
        return '02-29'
    start = datetime.date(1899, 12, 31) if serial < 60 else datetime.date(1899, 12, 30)
    return (start + datetime.timedelta(days=serial)).strftime('%m-%d')


def main():
    target = sys.argv[1]
    with open(target + '/file_order.wk1', 'wb') as f:
        f.write(sheet('row', 0x0406))
    with open(target + '/column_order.wk1', 'wb') as f:
        f.write(sheet('column', 0x0404))
    with open(target + '/by_column.wks', 'wb') as f:
        f.write(by_column_sheet())
    serials = [1, 2, 31, 32, 59, 60, 61, 62, 366, 367, 1462, 36525, 36526, 36585, 36586, 45000, 73050, 2958465]
    with open(target + '/dates.txt', 'w') as f:
        for serial in serials:
            f.write('%d %s\n' % (serial, sheet_date(serial)))


if __name__ == '__main__':
    main()
