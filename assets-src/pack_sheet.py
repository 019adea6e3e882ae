#!/usr/bin/env python3
"""Packs a folder of PNG frames into one sprite sheet: a PNG and an Apple plist
(format 2: frames dict with frame, offset, rotated, sourceColorRect, sourceSize;
metadata with textureFileName and size).

usage: pack_sheet.py FRAMES_DIR OUT_PNG OUT_PLIST

A frame is named by its path below FRAMES_DIR: "tile_1.png" for a file at the top,
"assets/sprites/title.png" for one in subfolders (so frames can carry the asset path
the code asks for and never clash with another sheet's frame of the same file name).

Each frame is trimmed to its non-transparent pixels; the plist records where the
trimmed part sat in the original picture, so the engine draws it at its original
size and position. Frames are packed in shelves, tallest first, 2 pixels apart,
and each one's border pixels are repeated into that gap so filtering at the frame's
edge never picks up a neighbour or transparent black (a 2 x 2 white frame stretched
over the screen stays solid to its edges). No frame is stored rotated. Shelves are
laid out on a power-of-two width, then the sheet is cut to what the frames and their
gaps cover: every byte of it is in GL while the sheet is in use, and GLES2 draws
sheets of any size with edge clamping and no mipmaps, as the engine does. Pixel work
is done by ImageMagick.
"""
import os
import subprocess
import sys

PAD = 2  # gap between frames, filled by repeating each frame's border


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **kw).stdout


def size_of(path):
    w, h = run(["identify", "-format", "%w %h", path]).split()
    return int(w), int(h)


def trim_box(path, w, h):
    """Bounding box (x, y, w, h) of the pixels with any alpha; the whole picture if none."""
    alpha = run(["convert", path, "-alpha", "extract", "-depth", "8", "gray:-"])
    x0, y0, x1, y1 = w, h, -1, -1
    for y in range(h):
        row = alpha[y * w:(y + 1) * w]
        if not any(row):
            continue
        y0 = min(y0, y)
        y1 = y
        first = next(i for i, v in enumerate(row) if v)
        last = w - 1 - next(i for i, v in enumerate(reversed(row)) if v)
        x0 = min(x0, first)
        x1 = max(x1, last)
    if x1 < 0:
        return 0, 0, w, h
    return x0, y0, x1 - x0 + 1, y1 - y0 + 1


def next_pow2(v):
    p = 1
    while p < v:
        p *= 2
    return p


def pack(frames):
    """Shelf packing, tallest first; returns (sheet w, sheet h), cut to the frames and their
    gaps, and sets frame['pos']."""
    widest = max(fr["tw"] for fr in frames) + 2 * PAD
    total = sum((fr["tw"] + 2 * PAD) * (fr["th"] + 2 * PAD) for fr in frames)
    width = next_pow2(max(widest, int(total ** 0.5)))
    order = sorted(frames, key=lambda fr: (-fr["th"], -fr["tw"], fr["name"]))
    x = y = shelf = 0
    for fr in order:
        fw, fh = fr["tw"] + 2 * PAD, fr["th"] + 2 * PAD
        if x + fw > width:
            x, y, shelf = 0, y + shelf, 0
        fr["pos"] = (x + PAD, y + PAD)
        x += fw
        shelf = max(shelf, fh)
    used_w = max(fr["pos"][0] + fr["tw"] + PAD for fr in frames)
    return min(width, used_w), y + shelf


def num(v):
    return str(int(v)) if float(v).is_integer() else ("%.1f" % v)


def plist(frames, texture, w, h):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for fr in sorted(frames, key=lambda fr: fr["name"]):
        x, y = fr["pos"]
        # offset: the trimmed rectangle's centre relative to the picture's centre, y up
        ox = fr["tx"] + fr["tw"] / 2.0 - fr["w"] / 2.0
        oy = fr["h"] / 2.0 - (fr["ty"] + fr["th"] / 2.0)
        out += ['        <key>%s</key>' % fr["name"], '        <dict>',
                '            <key>frame</key>',
                '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, fr["tw"], fr["th"]),
                '            <key>offset</key>', '            <string>{%s,%s}</string>' % (num(ox), num(oy)),
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>',
                '            <string>{{%d,%d},{%d,%d}}</string>' % (fr["tx"], fr["ty"], fr["tw"], fr["th"]),
                '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (fr["w"], fr["h"]),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', '        <string>%s</string>' % texture,
            '        <key>size</key>', '        <string>{%d,%d}</string>' % (w, h),
            '        <key>textureFileName</key>', '        <string>%s</string>' % texture,
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)


def main():
    src, out_png, out_plist = sys.argv[1:4]
    frames = []
    names = []
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for f in files:
            if f.endswith(".png"):
                names.append(os.path.relpath(os.path.join(folder, f), src).replace(os.sep, "/"))
    for name in sorted(names):
        p = os.path.join(src, name)
        w, h = size_of(p)
        tx, ty, tw, th = trim_box(p, w, h)
        frames.append(dict(name=name, path=p, w=w, h=h, tx=tx, ty=ty, tw=tw, th=th))
    if not frames:
        sys.exit("no frames in " + src)
    sw, sh = pack(frames)
    cmd = ["convert", "-size", "%dx%d" % (sw, sh), "xc:none"]
    for fr in frames:
        x, y = fr["pos"]
        cmd += ["(", fr["path"], "-crop", "%dx%d+%d+%d" % (fr["tw"], fr["th"], fr["tx"], fr["ty"]), "+repage",
                "-set", "option:distort:viewport",
                "%dx%d-%d-%d" % (fr["tw"] + 2 * PAD, fr["th"] + 2 * PAD, PAD, PAD),
                "-virtual-pixel", "Edge", "-filter", "point", "-distort", "SRT", "0", "+repage", ")",
                "-geometry", "+%d+%d" % (x - PAD, y - PAD), "-compose", "Copy", "-composite"]
    cmd += ["-strip", "-define", "png:exclude-chunks=date,time", "PNG32:" + out_png]
    run(cmd)
    with open(out_plist, "w", newline="\n") as fh:
        fh.write(plist(frames, os.path.basename(out_png), sw, sh))


if __name__ == "__main__":
    main()
