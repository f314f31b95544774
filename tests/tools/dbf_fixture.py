"""Writes dBASE III tables for the tests with struct, and reads tables back with dbfread.

write <path> <kind>: plain, longchars, ks (a KS C 5601 table beside a "qel.dir"), johab, noeof,
many (70,000 records), bench (200,000 records), split (a text lying across the first 4095-byte window), aab, find (a
number and a word: "aab" stands first inside "aaab"), people (written by the dbf package,
cp949 Hangul).
time <path>: the seconds dbfread takes to read every value of the table.
read <path> <codec>: one line per record, fields joined by a tab, as dbfread decodes them.
padded <path>: one line per record as the dbf package reads it, each field padded to its length in
bytes of the table's code page (texts on the left, numbers on the right), the fields joined by one
blank.
"""
import os
import struct
import sys


def table(fields, records, encoding="ascii", long_chars=False, end_byte=True, version=0x03):
    """fields: (name, type, length); records: tuples of str values."""
    header_length = 32 + 32 * len(fields) + (2 if long_chars else 1)
    record_length = 1 + sum(f[2] for f in fields)
    out = bytearray(struct.pack("<BBBBIHH20x", version, 124, 5, 7, len(records), header_length, record_length))
    for name, kind, length in fields:
        raw = name.encode("ascii").ljust(11, b"\0")
        if long_chars and kind == "C":
            size = struct.pack("<H", length)
        else:
            size = struct.pack("<BB", length, 0)
        out += raw + kind.encode() + b"\0" * 4 + size + b"\0" * 14
    out += b"\r"
    if long_chars:
        out += b"\0"
    for values in records:
        out += b" "
        for (name, kind, length), value in zip(fields, values):
            data = value.encode(encoding)
            data = data.rjust(length) if kind == "N" else data.ljust(length)
            out += data[:length]
    if end_byte:
        out += b"\x1a"
    return bytes(out)


PEOPLE = [("NAME", "C", 12), ("PHONE", "C", 14), ("FAX", "C", 14), ("AGE", "N", 3)]
PEOPLE_ROWS = [
    ("Kim", "02-123-4567", "02-123-4568", "31"),
    ("Lee Jae", "031-77-8800", "031-77-8801", "7"),
    ("Park", "051-9-1000", "", "102"),
]
HANGUL_ROWS = [("김철수", "02-123-4567", "02-765-4321", "40"), ("이영희", "010-1-2", "", "25"),
               ("박  아", "1", "2", "3")]


def write(path, kind):
    if kind == "plain":
        data = table(PEOPLE, PEOPLE_ROWS)
    elif kind == "longchars":
        data = table([("MEMO", "C", 300), ("ID", "N", 4)], [("x" * 290 + "end", "1"), ("short", "22")],
                     long_chars=True)
    elif kind in ("ks", "johab"):
        codec = "euc_kr" if kind == "ks" else "johab"
        data = table(PEOPLE, HANGUL_ROWS, encoding=codec)
        folder = os.path.dirname(path)
        first = "KS" if kind == "ks" else "Johab"
        title = "전화부".encode(codec)
        lines = [first.encode(), os.path.basename(path).encode(), title,
                 "이름:NAME".encode(codec), "전화:PHONE:8".encode(codec), "팩스:FAX".encode(codec),
                 "나이:AGE".encode(codec), b""]
        with open(os.path.join(folder, "qel.dir"), "wb") as f:
            f.write(b"\r\n".join(lines))
    elif kind == "noeof":
        data = table(PEOPLE, PEOPLE_ROWS, end_byte=False)
    elif kind == "many":
        rows = [("N%d" % i, str(i), "", str(i % 1000)) for i in range(70000)]
        data = table(PEOPLE, rows)
    elif kind == "hundredk":
        rows = [("N%d" % i, "", "", "1") for i in range(100000)]
        data = table(PEOPLE, rows)
    elif kind == "bench":
        rows = [("Name %d" % i, "02-%03d-%04d" % (i % 1000, i % 10000), "031-%d" % i, str(i % 1000))
                for i in range(200000)]
        data = table(PEOPLE, rows)
    elif kind == "split":
        # Records of 43 bytes: record 90 starts at 97 + 90 * 43 = 3967 and ends at 4010, so the
        # record holding "NEEDLE" runs across the first window's end (4095) only when the window
        # starts at the header; record 93 covers 4096..4139.
        rows = [("r%d" % i, "", "", "1") for i in range(200)]
        rows[93] = ("abcdNEEDLE", "", "", "1")
        data = table(PEOPLE, rows)
    elif kind == "aab":
        data = table([("WORD", "C", 8)], [("aaab",), ("aab",), ("abab",), ("xaab",)])
    elif kind == "find":
        data = table([("ID", "N", 2), ("WORD", "C", 8)], [("1", "zzzz"), ("2", "aaab"), ("3", "aab")])
    elif kind == "people":
        import dbf
        people = dbf.Table(path, "NAME C(12); CITY C(10); AGE N(3,0)", dbf_type="db3", codepage="cp949")
        people.open(dbf.READ_WRITE)
        for row in (("김철수", "Seoul", 31), ("Lee Jae", "부산", 7), ("박 아", "", 102)):
            people.append(row)
        people.close()
        return
    else:
        raise SystemExit("unknown kind " + kind)
    with open(path, "wb") as f:
        f.write(data)


def read(path, codec):
    from dbfread import DBF
    for record in DBF(path, encoding=codec, char_decode_errors="strict", ignore_missing_memofile=True):
        values = []
        for value in record.values():
            values.append("" if value is None else str(value).rstrip())
        print("\t".join(values))


def padded(path):
    import dbf
    people = dbf.Table(path)
    people.open(dbf.READ_ONLY)
    codec = people.codepage.name
    for record in people:
        cells = []
        for name in people.field_names:
            length = people.field_info(name).length
            value = record[name]
            if isinstance(value, str):
                cells.append(value.rstrip().encode(codec).ljust(length).decode(codec))
            else:
                cells.append(str(value).rjust(length))
        print(" ".join(cells))
    people.close()


def time_read(path):
    import time
    from dbfread import DBF
    start = time.perf_counter()
    values = 0
    for record in DBF(path, encoding="ascii"):
        values += len(record)
    print(time.perf_counter() - start, values)


if __name__ == "__main__":
    if sys.argv[1] == "time":
        time_read(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "padded":
        padded(sys.argv[2])
    else:
        read(sys.argv[2], sys.argv[3])
