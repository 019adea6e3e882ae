"""The six celestial unlockables (icon, locked silhouette, large picture), the nine
man-made objects and the lock drawn over objects not found yet."""
import math

from svglib import (INK, CREAM, Doc, circle, ellipse, rect, path, poly, group, line, text, star_points,
                    blob_points, smooth_closed, rng, f)

# Everything below is drawn in a 200 x 200 box.


def canis(d):
    glow = d.blur(12)
    body = d.radial([(0, "#fff3d6"), (0.35, "#ffb36a"), (0.8, "#e4553f"), (1, "#a8302e")], cx=0.42, cy=0.4)
    g = rng(41)
    spots = [circle(g.uniform(50, 150), g.uniform(50, 150), g.uniform(4, 12), "#b8342c",
                    opacity=round(g.uniform(0.15, 0.35), 2)) for _ in range(26)]
    clip = d.clip(circle(100, 100, 70, "#fff"))
    return [circle(100, 100, 82, "#ff6a4a", opacity=0.6, filter=glow),
            path("M52,62 C30,30 70,18 82,34", stroke="#ffb36a", stroke_width=6, stroke_linecap="round",
                 opacity=0.7, filter=d.blur(2)),
            circle(100, 100, 70, body), group(spots, clip_path=clip),
            circle(100, 100, 70, stroke="#ffd9a8", stroke_width=2, opacity=0.5)]


def sombrero(d):
    halo = d.radial([(0, "#fff4dc", 0.9), (0.5, "#f0d8b0", 0.45), (1, "#c9a27a", 0)])
    disk = d.radial([(0, "#fffaf0"), (0.3, "#ffe6bf"), (0.75, "#d9a878", 0.85), (1, "#a87a58", 0)])
    return [ellipse(100, 100, 70, 56, halo, filter=d.blur(4)),
            ellipse(100, 100, 92, 30, disk, transform="rotate(-8 100 100)"),
            ellipse(100, 100, 26, 22, "#fffaf0", opacity=0.9, filter=d.blur(5)),
            ellipse(100, 106, 90, 7, "#3b2418", opacity=0.85, transform="rotate(-8 100 100)"),
            ellipse(100, 104, 84, 3, "#e8b888", opacity=0.5, transform="rotate(-8 100 100)")]


def hoags(d):
    g = rng(43)
    knots = []
    for i in range(22):
        a = 2 * math.pi * i / 22 + g.uniform(-0.1, 0.1)
        knots.append(circle(100 + 72 * math.cos(a), 100 + 68 * math.sin(a), g.uniform(2.5, 5.5), "#e6f2ff",
                            opacity=round(g.uniform(0.5, 0.95), 2)))
    core = d.radial([(0, "#fffbe8"), (0.5, "#ffd98a"), (1, "#e6a64a", 0)])
    return [ellipse(100, 100, 74, 70, stroke="#4f8ff0", stroke_width=26, opacity=0.45, filter=d.blur(8)),
            ellipse(100, 100, 74, 70, stroke="#a9d0ff", stroke_width=8, opacity=0.8, filter=d.blur(2)),
            group(knots), circle(100, 100, 34, core)]


def sn1987a(d):
    glow = d.blur(3)
    spots = []
    for i in range(14):
        a = 2 * math.pi * i / 14
        spots.append(circle(100 + 46 * math.cos(a), 100 + 28 * math.sin(a), 4.5, "#ffffff", opacity=0.95))
    return [ellipse(100, 60, 78, 40, stroke="#f08ab0", stroke_width=4, opacity=0.55, filter=glow,
                    transform="rotate(-12 100 60)"),
            ellipse(100, 140, 78, 40, stroke="#f08ab0", stroke_width=4, opacity=0.55, filter=glow,
                    transform="rotate(-12 100 140)"),
            ellipse(100, 100, 46, 28, stroke="#ffd3a0", stroke_width=9, opacity=0.6, filter=d.blur(5)),
            group(spots, filter=d.blur(1), transform="rotate(-12 100 100)"),
            circle(100, 100, 14, d.radial([(0, "#ffffff"), (0.5, "#ffcf9a"), (1, "#e8506a", 0)]))]


def proxima(d, star_at=(160, 42, 60)):
    """The red dwarf and its planet. The icon and the silhouette crop the star's glow with their
    round plate; the large picture has no plate, so it places the star where its glow fades out
    inside the picture (see proxima_large)."""
    sx, sy, sr = star_at
    star = d.radial([(0, "#fff0c8"), (0.35, "#ff8a4a"), (1, "#c23a32", 0)])
    planet = d.radial([(0, "#e9b48a"), (0.5, "#a8653e"), (1, "#4a2a20")], cx=0.75, cy=0.25, r=0.9)
    clip = d.clip(circle(92, 112, 62, "#fff"))
    g = rng(47)
    marks = [ellipse(g.uniform(50, 140), g.uniform(70, 160), g.uniform(6, 16), g.uniform(3, 8), "#6a3a26",
                     opacity=round(g.uniform(0.3, 0.6), 2)) for _ in range(10)]
    return [circle(sx, sy, sr, star),
            circle(92, 112, 62, planet), group(marks, clip_path=clip),
            path("M40,80 A62,62 0 0 0 120,170 A72,72 0 0 1 40,80 Z", "#1a0e0c", opacity=0.55),
            circle(92, 112, 62, stroke="#ffc9a0", stroke_width=2, opacity=0.45)]


def crab(d):
    g = rng(53)
    blobs = []
    for col, n, r, op in (("#e0503a", 7, 46, 0.45), ("#f08a4a", 6, 34, 0.5), ("#ffd08a", 5, 20, 0.4)):
        for _ in range(n):
            x, y = 100 + g.uniform(-40, 40), 100 + g.uniform(-30, 30)
            blobs.append(path(smooth_closed(blob_points(x, y, r * g.uniform(0.5, 1), 8, 0.35, g)), col,
                              opacity=op))
    fil = []
    for _ in range(18):
        a = g.uniform(0, 2 * math.pi)
        r1, r2 = g.uniform(10, 30), g.uniform(55, 85)
        x1, y1 = 100 + r1 * math.cos(a), 100 + r1 * 0.75 * math.sin(a)
        x2, y2 = 100 + r2 * math.cos(a + 0.3), 100 + r2 * 0.75 * math.sin(a + 0.3)
        fil.append(path("M%s,%s Q%s,%s %s,%s" % (f(x1), f(y1), f((x1 + x2) / 2 + g.uniform(-15, 15)),
                                              f((y1 + y2) / 2 + g.uniform(-15, 15)), f(x2), f(y2)),
                        stroke="#ffb070", stroke_width=round(g.uniform(1.5, 3.5), 1), opacity=0.7,
                        stroke_linecap="round"))
    return [group(blobs, filter=d.blur(6)), group(fil, filter=d.blur(0.8)),
            circle(100, 100, 22, d.radial([(0, "#e8f4ff"), (0.5, "#8ab8ff", 0.7), (1, "#4a6aff", 0)]))]


def proxima_large(d):
    # The whole glow inside the 200 x 200 box (after the large picture's 0.92 scale), so that it
    # fades to nothing before the picture's edge instead of being cut square.
    return proxima(d, star_at=(146, 58, 48))


CELESTIAL = [("canis", canis), ("sombrero", sombrero), ("hoags", hoags), ("supernova", sn1987a),
             ("proxima", proxima), ("crab_nebula", crab)]

SILHOUETTE = ('<filter id="%s" x="-20%%" y="-20%%" width="140%%" height="140%%" '
              'color-interpolation-filters="sRGB">'
              '<feColorMatrix type="matrix" values="0 0 0 0 0.32  0 0 0 0 0.25  0 0 0 0 0.4  0 0 0 1 0"/>'
              '</filter>')


def celestial_icon(draw, size=144):
    d = Doc(size, size, 200, 200)
    d.add(circle(100, 100, 96, "#05030c", opacity=0.5, filter=d.blur(3)))
    d.add(circle(100, 100, 94, d.radial([(0, "#2c1c44"), (1, "#0e0a1c")])))
    clip = d.clip(circle(100, 100, 92, "#fff"))
    d.add(group(draw(d), clip_path=clip, transform="translate(100 100) scale(0.9) translate(-100 -100)"))
    d.add(circle(100, 100, 93, stroke="#f3d282", stroke_width=4, opacity=0.9))
    return d


def celestial_locked(draw, size=192):
    d = Doc(size, size, 200, 200)
    d.add(circle(100, 100, 94, d.radial([(0, "#1e1430"), (1, "#0b0816")])))
    fid = d.uid("sil")
    d.define(SILHOUETTE % fid)
    clip = d.clip(circle(100, 100, 92, "#fff"))
    d.add(group([group(draw(d), filter="url(#%s)" % fid)], clip_path=clip,
                transform="translate(100 100) scale(0.9) translate(-100 -100)"))
    d.add(circle(100, 100, 93, stroke="#7a6a88", stroke_width=4, opacity=0.9))
    d.add(text(100, 128, "?", 84, "#cbb9d6", family="Comfortaa", opacity=0.9))
    return d


def celestial_large(draw, size=576):
    d = Doc(size, size, 200, 200)
    d.add(group(draw(d), transform="translate(100 100) scale(0.92) translate(-100 -100)"))
    return d


# --- man-made objects ------------------------------------------------------

OUT = "#2a1d1a"


def o_apollo(d):
    foil = d.linear([(0, "#ffe08a"), (0.5, "#d9a23a"), (1, "#a8742a")], 0, 0, 1, 0)
    return [line(52, 130, 28, 178, "#c9c4bf", 6), line(148, 130, 172, 178, "#c9c4bf", 6),
            line(80, 140, 70, 180, "#c9c4bf", 5), line(120, 140, 130, 180, "#c9c4bf", 5),
            ellipse(28, 180, 14, 5, "#d9d4cf", stroke=OUT, stroke_width=2),
            ellipse(172, 180, 14, 5, "#d9d4cf", stroke=OUT, stroke_width=2),
            poly([(50, 108), (150, 108), (160, 128), (150, 148), (50, 148), (40, 128)], foil, stroke=OUT,
                 stroke_width=3, stroke_linejoin="round"),
            poly([(62, 58), (138, 58), (150, 84), (140, 108), (60, 108), (50, 84)], "#dcdad6", stroke=OUT,
                 stroke_width=3, stroke_linejoin="round"),
            poly([(78, 70), (94, 70), (90, 86), (74, 86)], "#2c2a3a"),
            rect(104, 68, 20, 14, "#9a968f", stroke=OUT, stroke_width=2),
            line(120, 58, 136, 28, OUT, 3), ellipse(138, 26, 12, 6, "#e8e4df", stroke=OUT, stroke_width=2,
                                                    transform="rotate(-30 138 26)")]


def o_shuttle(d):
    return [poly([(100, 14), (116, 50), (120, 150), (160, 178), (40, 178), (80, 150), (84, 50)], "#f4f1ec",
                  stroke=OUT, stroke_width=3, stroke_linejoin="round"),
            path("M100,14 Q108,24 112,38 L88,38 Q92,24 100,14 Z", "#2a2830"),
            poly([(84, 150), (40, 178), (60, 178), (88, 162)], "#2a2830"),
            poly([(116, 150), (160, 178), (140, 178), (112, 162)], "#2a2830"),
            poly([(100, 120), (108, 186), (92, 186)], "#d8d4cc", stroke=OUT, stroke_width=2.5),
            rect(90, 60, 20, 10, "#3a3850", rx=3),
            ellipse(92, 188, 6, 4, "#ff9a5a", opacity=0.8), ellipse(108, 188, 6, 4, "#ff9a5a", opacity=0.8),
            line(100, 44, 100, 140, "#c9c4bc", 2)]


def _panel(x, y, w, h, col="#3a5ab0"):
    cells = [rect(x, y, w, h, col, stroke=OUT, stroke_width=2.5)]
    for i in range(1, 4):
        cells.append(line(x + w * i / 4, y, x + w * i / 4, y + h, "#9ab8ff", 1.5, opacity=0.7))
    cells.append(line(x, y + h / 2, x + w, y + h / 2, "#9ab8ff", 1.5, opacity=0.7))
    return cells


def o_rosetta(d):
    foil = d.linear([(0, "#ffe08a"), (1, "#b9822e")], 0, 0, 1, 1)
    return _panel(6, 84, 62, 32) + _panel(132, 84, 62, 32) + [
        line(68, 100, 78, 100, OUT, 4), line(122, 100, 132, 100, OUT, 4),
        rect(78, 76, 44, 48, foil, stroke=OUT, stroke_width=3, rx=3),
        line(100, 76, 100, 52, OUT, 3),
        ellipse(100, 48, 22, 9, "#eeeae4", stroke=OUT, stroke_width=2.5)]


def o_opportunity(d):
    wheels = []
    for x in (52, 100, 148):
        wheels.append(circle(x, 156, 15, "#4a4448", stroke=OUT, stroke_width=3))
        wheels.append(circle(x, 156, 5, "#b9b4ae"))
    return [line(52, 140, 148, 140, OUT, 5)] + wheels + [
        rect(60, 118, 80, 22, "#d9d4ce", stroke=OUT, stroke_width=3, rx=3),
        poly([(24, 116), (176, 116), (160, 104), (40, 104)], "#3a5ab0", stroke=OUT, stroke_width=2.5),
        line(70, 104, 70, 44, OUT, 4),
        rect(56, 32, 30, 16, "#e8e4de", stroke=OUT, stroke_width=2.5, rx=3),
        circle(64, 40, 3.5, "#2a2830"), circle(78, 40, 3.5, "#2a2830")]


def o_sputnik(d):
    body = d.radial([(0, "#ffffff"), (0.5, "#c8ccd4"), (1, "#6a707c")], cx=0.35, cy=0.3, r=0.8)
    return [line(86, 112, 14, 186, "#b9bcc4", 3), line(96, 118, 56, 192, "#b9bcc4", 3),
            line(110, 116, 150, 192, "#b9bcc4", 3), line(118, 108, 190, 180, "#b9bcc4", 3),
            circle(100, 96, 40, body, stroke=OUT, stroke_width=3),
            ellipse(88, 82, 12, 7, "#ffffff", opacity=0.7, transform="rotate(-30 88 82)")]


def o_iss(d):
    arrays = []
    for x in (10, 46, 124, 160):
        arrays += _panel(x, 40, 30, 48, "#b98a3a") + _panel(x, 112, 30, 48, "#b98a3a")
    return arrays + [rect(8, 94, 184, 12, "#d9d4ce", stroke=OUT, stroke_width=2.5),
                     rect(84, 70, 32, 60, "#eeeae4", stroke=OUT, stroke_width=3, rx=6),
                     rect(92, 130, 16, 30, "#eeeae4", stroke=OUT, stroke_width=2.5, rx=4),
                     rect(96, 40, 8, 30, "#eeeae4", stroke=OUT, stroke_width=2)]


def o_voyager(d):
    dish = d.radial([(0, "#ffffff"), (1, "#c9c4bc")], cx=0.5, cy=0.3)
    return [line(100, 110, 190, 170, "#b9b4ae", 3), line(100, 110, 20, 150, OUT, 4),
            rect(12, 146, 16, 10, "#8a857e", stroke=OUT, stroke_width=2),
            poly([(80, 100), (120, 100), (128, 116), (120, 132), (80, 132), (72, 116)], "#d9a23a",
                 stroke=OUT, stroke_width=3),
            path("M40,84 Q100,120 160,84 Z", dish, stroke=OUT, stroke_width=3, stroke_linejoin="round"),
            line(100, 104, 100, 60, OUT, 3), circle(100, 58, 4, OUT)]


def o_record(d):
    disc = d.radial([(0, "#fff0b0"), (0.6, "#e8b640"), (1, "#a8742a")], cx=0.4, cy=0.35, r=0.8)
    rings = [circle(100, 100, r, stroke="#a8742a", stroke_width=1.2, opacity=0.6) for r in range(36, 84, 7)]
    return [circle(100, 100, 86, disc, stroke=OUT, stroke_width=3)] + rings + [
        circle(100, 100, 26, "#f4d27a", stroke="#a8742a", stroke_width=2),
        circle(100, 100, 4, OUT),
        path("M30,74 A76,76 0 0 1 74,30", stroke="#ffffff", stroke_width=5, stroke_linecap="round", opacity=0.5)]


def o_mir(d):
    arrays = _panel(12, 36, 50, 26, "#3a5ab0") + _panel(138, 138, 50, 26, "#3a5ab0") + \
        _panel(138, 36, 50, 26, "#3a5ab0")
    return arrays + [line(62, 49, 86, 80, OUT, 3), line(138, 151, 114, 120, OUT, 3), line(138, 49, 114, 80, OUT, 3),
                     rect(86, 30, 28, 140, "#eeeae4", stroke=OUT, stroke_width=3, rx=8),
                     rect(30, 88, 56, 24, "#d9d4ce", stroke=OUT, stroke_width=3, rx=6),
                     rect(114, 88, 56, 24, "#d9d4ce", stroke=OUT, stroke_width=3, rx=6),
                     circle(100, 100, 16, "#c9c4bc", stroke=OUT, stroke_width=3)]


OBJECTS = [("o_apollo11", o_apollo), ("o_spaceshuttle", o_shuttle), ("o_rosetta", o_rosetta),
           ("o_opportunity", o_opportunity), ("o_sputnik", o_sputnik), ("o_iss", o_iss),
           ("o_voyager", o_voyager), ("o_goldenrecord", o_record), ("o_mir", o_mir)]


def man_made(draw, size=144):
    d = Doc(size, size, 200, 200)
    d.add(group(draw(d)))
    return d


def lock():
    d = Doc(200, 200)
    d.add(path("M62,92 V66 A38,38 0 0 1 138,66 V92", stroke=CREAM, stroke_width=18, stroke_linecap="round"))
    d.add(rect(40, 86, 120, 96, CREAM, rx=18))
    d.add(circle(100, 124, 13, INK))
    d.add(rect(94, 128, 12, 30, INK, rx=5))
    return d


def pictures():
    out = []
    for name, draw in CELESTIAL:
        base = "unlockables/" + name
        out.append((base + ".png", celestial_icon(draw)))
        out.append((base + "_locked.png", celestial_locked(draw)))
        out.append((base + "_large.png", celestial_large(proxima_large if draw is proxima else draw)))
    for name, draw in OBJECTS:
        out.append(("unlockables/%s.png" % name, man_made(draw)))
    out.append(("unlockables/locked.png", lock()))
    return out
