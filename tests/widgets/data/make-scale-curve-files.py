#!/usr/bin/env python3
"""Writes the scale-curve files the widget tests compare against, from the stored
form's own rules and without the program's code: the points as 1001 little-endian
doubles in the memory-block base-64 text ("8008." then six bits per character, least
significant bit first), the range ends in the XML writer's double form, CR LF line ends.
Run it from this folder; the files are committed beside it."""

import math
import struct

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
HEADER = '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n'


def block_text(data: bytes) -> str:
    bits = len(data) * 8
    chars = []
    for i in range((bits + 5) // 6):
        value = 0
        for k in range(6):
            bit = i * 6 + k
            if bit < bits and (data[bit // 8] >> (bit % 8)) & 1:
                value |= 1 << k
        chars.append(ALPHABET[value])
    return str(len(data)) + "." + "".join(chars)


def points_block(points) -> bytes:
    return b"".join(struct.pack("<d", p) for p in points)


def document(points, colour, low, high, version="2", tail="<UserCurves/>\r\n", raw=None):
    attributes = 'color="%s" min="%s" max="%s"' % (colour, low, high)
    if version is not None:
        attributes += ' v="%s"' % version
    text = raw if raw is not None else block_text(points_block(points))
    return HEADER + "<KVSCALE " + attributes + ">" + text + tail + "</KVSCALE>\r\n"


def write(name, text):
    with open(name, "w", newline="") as f:
        f.write(text)


linear = [(100.0 - 0.0) / 1000.0 * i + 0.0 for i in range(1001)]
square = [(i * i) / 1000000.0 * (80.0 - 20.0) + 20.0 for i in range(1001)]
designer = ('<UserCurvePointList>\r\n  <UserCurveElement x="0.0" y="20.0"/>\r\n'
            '  <UserCurveElement x="100.0" y="80.0"/>\r\n</UserCurvePointList>\r\n')

write("linear.kvscale", document(linear, "ff4682b4", "0.0", "100.0"))
write("square-20-80.kvscale", document(square, "ff1e90ff", "20.0", "80.0", tail=designer))

# Version 1 (no "v"): the last point is taken from the one before it when read.
first_form = list(linear)
first_form[1000] = 12.5
write("version1.kvscale", document(first_form, "ff4682b4", "0.0", "100.0", version=None))

# Damaged files.
with_nan = list(linear)
with_nan[10] = math.nan
with_nan[500] = math.nan
write("nan-points.kvscale", document(with_nan, "ff4682b4", "0.0", "100.0"))
write("inverted-range.kvscale", document(linear, "ff4682b4", "90.0", "10.0"))
write("short-block.kvscale", document(None, "ff4682b4", "0.0", "100.0",
                                      raw=block_text(points_block(linear[:1000]))))
write("long-block.kvscale", document(None, "ff4682b4", "0.0", "100.0",
                                     raw=block_text(points_block(linear + [1.0]))))

# The earlier form: a "VALUES" child holding the numbers as text.
earlier_points = [100.0 - i / 10.0 for i in range(1001)]
write("earlier-form.kvscale",
      HEADER + '<KVSCALE colour="ff4a90d9" minimum="0.0" maximum="100.0" version="1">\r\n  <VALUES>'
      + " ".join("%.6f" % p for p in earlier_points) + "</VALUES>\r\n</KVSCALE>\r\n")
