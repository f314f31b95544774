#!/usr/bin/env python3
"""Compiles a readable printer description (key = value lines) into a ".pdr" file.

Layout, little-endian: a 32-byte signature, the format version 2 at offset 34, the description
(zero-terminated, 92 bytes) at 36, the built-in driver name (13 bytes, zero-padded) at 128, the
option block length (u16) at 144 and the option block from 146.

The options value is ASCII in which "\\xHH" stands for the byte HH and "\\\\" for a backslash, so a
block of binary numbers (the letter X, then the byte 2) reads as X\\x02.
"""
import re
import sys

SIGNATURE = b"QEL Device Driver" + bytes([0x1A, 0x04, 0x03, 0x02, 0x01, 0xDD]) + bytes(9)


def read_source(path):
    fields = {}
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, sep, value = line.partition("=")
            if not sep:
                sys.exit(f"{path}:{number}: expected key = value")
            fields[key.strip()] = value.strip()
    for key in ("description", "driver", "options"):
        if key not in fields:
            sys.exit(f"{path}: missing {key}")
    return fields


def option_bytes(text):
    """The option block of the readable value: escapes become their bytes."""
    out = bytearray()
    for part in re.split(r"(\\x[0-9A-Fa-f]{2}|\\\\)", text):
        if part == "\\\\":
            out += b"\\"
        elif re.fullmatch(r"\\x[0-9A-Fa-f]{2}", part):
            out.append(int(part[2:], 16))
        elif "\\" in part:
            sys.exit(f"options: a backslash must start \\xHH or \\\\: {text}")
        else:
            out += part.encode("ascii")
    return bytes(out)


def build(fields):
    description = fields["description"].encode("ascii")
    driver = fields["driver"].encode("ascii")
    options = option_bytes(fields["options"])
    if len(description) > 91 or len(driver) > 12 or len(options) > 63:
        sys.exit("description, driver name or options too long")
    head = bytearray(146)
    head[0:32] = SIGNATURE
    head[34] = 2
    head[36:36 + len(description)] = description
    head[128:128 + len(driver)] = driver
    head[144:146] = len(options).to_bytes(2, "little")
    return bytes(head) + options


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_pdr.py SOURCE OUTPUT")
    data = build(read_source(sys.argv[1]))
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
