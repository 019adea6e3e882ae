#!/usr/bin/env python3
"""unfiltered_png.py [--stored] PNG...: rewrites each PNG in place with no row filter (filter type 0
on every row), the same pixels and colour type, zlib level 9 (or, with --stored, zlib level 0:
stored deflate blocks, nothing compressed), in one IDAT chunk.

stb_image decodes an unfiltered file in about two thirds of the time of an adaptively filtered one
(no Paeth or average to undo, longer matches to inflate), for a file at most a fifth larger. A
stored one the game decodes by copying its rows into place, with no inflating at all, for a file
as large as its pixels (which a gzipped download or package compresses back to about the size of
the level-9 file): the game writes the pictures its first screen decodes before its first frame
that way.

unfiltered_png.py --compress PNG...: rewrites each PNG whose image data is in stored blocks back
at zlib level 9, rows and pixels as they are (no other tool needed); others are left alone. The
browser build does this to what it packs, so that its data file stays as small as it was."""
import struct
import subprocess
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def rewrite(path, level):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit("%s: not a PNG" % path)
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None:
        sys.exit("%s: only 8-bit RGB and RGBA pictures are rewritten" % path)
    raw = subprocess.run(["convert", path, "-depth", "8", ("rgb:-" if channels == 3 else "rgba:-")],
                         check=True, stdout=subprocess.PIPE).stdout
    stride = width * channels
    if len(raw) != stride * height:
        sys.exit("%s: convert gave %d bytes, not %d" % (path, len(raw), stride * height))
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    out = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, level)) +
           chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(out)


def compress(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG" % path)
    chunks, at = [], 8
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    stream = b"".join(body for kind, body in chunks if kind == b"IDAT")
    # The first deflate block's type, in the bits after the zlib header: 0 is a stored block.
    if len(stream) < 3 or (stream[2] >> 1) & 3 != 0:
        return
    out, written = b"\x89PNG\r\n\x1a\n", False
    for kind, body in chunks:
        if kind != b"IDAT":
            out += chunk(kind, body)
        elif not written:
            out += chunk(b"IDAT", zlib.compress(zlib.decompress(stream), 9))
            written = True
    with open(path, "wb") as f:
        f.write(out)


args = sys.argv[1:]
if args and args[0] == "--compress":
    for p in args[1:]:
        compress(p)
    sys.exit(0)
stored = bool(args) and args[0] == "--stored"
for p in args[1:] if stored else args:
    rewrite(p, 0 if stored else 9)
