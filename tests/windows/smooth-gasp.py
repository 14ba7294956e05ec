#!/usr/bin/python3
"""Copies a TrueType font or collection with its gasp table asking for smoothing at every size.

    smooth-gasp.py FONT COPY
"""
import struct
import sys

GASP_GRIDFIT, GASP_DOGRAY, GASP_SYMMETRIC_GRIDFIT, GASP_SYMMETRIC_SMOOTHING = 1, 2, 4, 8


def font_offsets(data):
    if data[:4] != b"ttcf":
        return [0]
    count = struct.unpack(">I", data[8:12])[0]
    return struct.unpack(">%dI" % count, data[12:12 + 4 * count])


def gasp_tables(data, font):
    count = struct.unpack(">H", data[font + 4:font + 6])[0]
    for i in range(count):
        entry = font + 12 + 16 * i
        tag, _, offset, _ = struct.unpack(">4sIII", data[entry:entry + 16])
        if tag == b"gasp":
            yield offset


def main(source, target):
    data = bytearray(open(source, "rb").read())
    smooth = {0: GASP_GRIDFIT | GASP_DOGRAY,
              1: GASP_GRIDFIT | GASP_DOGRAY | GASP_SYMMETRIC_GRIDFIT | GASP_SYMMETRIC_SMOOTHING}
    # The faces of a collection may share one table.
    for table in {t for font in font_offsets(data) for t in gasp_tables(data, font)}:
        version, ranges = struct.unpack(">HH", data[table:table + 4])
        for i in range(ranges):
            struct.pack_into(">H", data, table + 4 + 4 * i + 2, smooth[version])
    open(target, "wb").write(data)


if __name__ == "__main__":
    main(*sys.argv[1:])
