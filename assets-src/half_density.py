#!/usr/bin/env python3
"""half_density.py PNG WIDTH_HALVED HEIGHT_HALVED: writes PNG's lower-density variant beside it,
<name>@half.png, at half its pixels across the width and/or the height (1 or 0 for each), without
row filters.

A screen that draws the picture at half its size or less keeps it in GL at half its pixels, each
pixel the rounded mean of the two or four it stands for. The variant holds exactly those pixels, so
that the game decodes the small file instead of decoding the big one and halving it. Opaque 8-bit
RGB pictures only (premultiplying leaves them as they are, so the mean is the same either way)."""
import struct
import subprocess
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path, halve_w, halve_h):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("%s: not a PNG" % path)
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or colour != 2:
        sys.exit("%s: only opaque 8-bit RGB pictures get a lower-density variant" % path)
    fx = 2 if halve_w and width % 2 == 0 else 1
    fy = 2 if halve_h and height % 2 == 0 else 1
    if fx == 1 and fy == 1:
        sys.exit("%s: nothing to halve" % path)
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    stride = width * 3
    if len(raw) != stride * height:
        sys.exit("%s: convert gave %d bytes, not %d" % (path, len(raw), stride * height))
    nw, nh, n = width // fx, height // fy, fx * fy
    rows = bytearray()
    for y in range(nh):
        top = raw[y * fy * stride:(y * fy + 1) * stride]
        below = raw[(y * fy + 1) * stride:(y * fy + 2) * stride] if fy == 2 else None
        row = bytearray(nw * 3)
        for x in range(nw):
            at = x * fx * 3
            for c in range(3):
                s = top[at + c]
                if fx == 2:
                    s += top[at + 3 + c]
                if below is not None:
                    s += below[at + c]
                    if fx == 2:
                        s += below[at + 3 + c]
                row[x * 3 + c] = (s + n // 2) // n
        rows += b"\x00" + row
    header = struct.pack(">IIBBBBB", nw, nh, 8, 2, 0, 0, 0)
    out = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
           chunk(b"IEND", b""))
    target = path[:-4] + "@half.png"
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1")
