#!/usr/bin/env python3
"""Writes every picture of the game as an SVG file plus a render list.

usage: art.py SVG_DIR

SVG_DIR receives one .svg per picture (mirroring the output layout) and
manifest.tsv with one line per picture: svg path, output path, width, height.
Output paths starting with "frames/<sheet>/" are sprite-sheet frames that the
packer collects into assets/<sheet>.png and .plist; "icons/" holds the
application icon for the desktop (desktop/icons/); all others are files under
assets/. Sizes are twice the size a picture is shown at on a 540 x 960 window.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import items  # noqa: E402
import hud  # noqa: E402
import menu  # noqa: E402
import cosmos  # noqa: E402
import icon  # noqa: E402

TILES = "frames/sprites/tiles/"
MENU = "frames/menu/"


def pictures():
    p = []

    def add(out, doc):
        p.append((out, doc))

    # board items (tile sheet) and the banner copies of the specials
    for i in range(4):
        add(TILES + "tile_%d.png" % (i + 1), items.planet(i))
    add(TILES + "tile_stone.png", items.asteroid(0))
    add(TILES + "tile_stone_1.png", items.asteroid(1))
    add(TILES + "supernova.png", items.supernova_tile())
    add(TILES + "black.png", items.blackhole_tile())
    add(TILES + "gammaray.png", items.gammaray_tile())
    add("sprites/supernova.png", items.supernova_tile(128))
    add("sprites/black.png", items.blackhole_tile(128))
    add("sprites/gammaray.png", items.gammaray_tile(128))

    # special effects
    add("effects/gammaRayBurst.png", items.gamma_burst())
    add("effects/gammaRay.png", items.gamma_ray())
    add("effects/supernovaDistortion.png", items.supernova_distortion())
    add("effects/supernovaShine.png", items.supernova_shine())
    add("effects/blackholeSpiral.png", items.blackhole_spiral())
    add("effects/particle.png", items.particle())

    # board, HUD and in-game feedback
    for out, doc in hud.pictures():
        add(out, doc)
    # menus, overlays, tutorial, share picture (menu sheet frames among them)
    for out, doc in menu.pictures(MENU):
        add(out, doc)
    # celestial unlockables and man-made objects
    for out, doc in cosmos.pictures():
        add(out, doc)
    return p


def main():
    out_dir = sys.argv[1]
    rows = []
    for out, doc in pictures():
        svg_rel = os.path.splitext(out)[0] + ".svg"
        svg_path = os.path.join(out_dir, svg_rel)
        os.makedirs(os.path.dirname(svg_path), exist_ok=True)
        with open(svg_path, "w", newline="\n") as fh:
            fh.write(doc.text())
        rows.append("%s\t%s\t%d\t%d" % (svg_rel, out, doc.w, doc.h))
    # The application icon (not an asset the game opens): one SVG, rendered at each desktop size
    # into icons/<size>/lumora.png.
    doc = icon.app_icon()
    os.makedirs(os.path.join(out_dir, "icons"), exist_ok=True)
    with open(os.path.join(out_dir, "icons", "lumora.svg"), "w", newline="\n") as fh:
        fh.write(doc.text())
    for size in icon.SIZES:
        rows.append("icons/lumora.svg\ticons/%d/lumora.png\t%d\t%d" % (size, size, size))
    # The web page's icons (web/icons/): the same SVG at its sizes, and the maskable variant.
    maskable = icon.app_icon(maskable=True)
    with open(os.path.join(out_dir, "icons", "lumora-maskable.svg"), "w", newline="\n") as fh:
        fh.write(maskable.text())
    for size in icon.WEB_SIZES:
        rows.append("icons/lumora.svg\twebicons/lumora-%d.png\t%d\t%d" % (size, size, size))
    rows.append("icons/lumora-maskable.svg\twebicons/lumora-maskable-512.png\t512\t512")
    with open(os.path.join(out_dir, "manifest.tsv"), "w", newline="\n") as fh:
        fh.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
