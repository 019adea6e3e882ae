"""Board pieces: planets, asteroids, the three special items and their effects."""
import math

from svglib import (PLANET, Doc, circle, ellipse, rect, path, poly, group, line, star_points, blob_points,
                    smooth_closed, lighten, darken, mixc, rng, f)


def planet(color_id, size=96):
    """A glowing planet. Each colour also has its own marking so the four can be told
    apart without colour: bands, a ring, spots, a crystal star."""
    base = PLANET[color_id]
    d = Doc(size, size, 96, 96)
    cx = cy = 48
    r = 27
    glow = d.blur(6)
    body = d.radial([(0, lighten(base, 0.6)), (0.5, base), (1, darken(base, 0.42))], cx=0.36, cy=0.3, r=0.8)
    clip = d.clip(circle(cx, cy, r, "#fff"))
    d.add(circle(cx, cy, r + 5, base, opacity=0.55, filter=glow))
    dark = darken(base, 0.3)
    light = lighten(base, 0.55)
    if color_id == 1:
        # ring behind the planet
        d.add(group([ellipse(cx, cy, 42, 10, stroke=light, stroke_width=4.5, opacity=0.9),
                     ellipse(cx, cy, 42, 10, stroke=dark, stroke_width=1.2, opacity=0.5)],
                    transform="rotate(-22 48 48)"))
    d.add(circle(cx, cy, r, body))
    marks = []
    if color_id == 0:
        for y, hgt, op in ((33, 5, 0.5), (43, 8, 0.6), (55, 6, 0.55), (64, 4, 0.45)):
            marks.append(path("M10,%s Q48,%s 86,%s L86,%s Q48,%s 10,%s Z" % (
                f(y), f(y + 3), f(y), f(y + hgt), f(y + hgt + 3), f(y + hgt)), dark, opacity=op))
    elif color_id == 1:
        marks.append(path("M18,50 Q48,58 78,46", stroke=dark, stroke_width=2.2, opacity=0.35))
    elif color_id == 2:
        for x, y, rr in ((38, 38, 6.5), (58, 44, 5), (44, 60, 7.5), (62, 62, 3.5), (30, 54, 3)):
            marks.append(circle(x, y, rr, dark, opacity=0.7))
            marks.append(circle(x - rr * 0.25, y - rr * 0.25, rr * 0.55, lighten(base, 0.25), opacity=0.35))
    elif color_id == 3:
        marks.append(poly(star_points(cx, cy, 20, 5.5, 4, rot=-90), lighten(base, 0.75), opacity=0.85))
        marks.append(poly(star_points(cx, cy, 11, 3.5, 4, rot=-45), lighten(base, 0.75), opacity=0.55))
    d.add(group(marks, clip_path=clip))
    if color_id == 1:
        # front half of the ring
        d.add(group([path("M6,48 A42,10 0 0 0 90,48", stroke=light, stroke_width=4.5),
                     path("M6,48 A42,10 0 0 0 90,48", stroke=dark, stroke_width=1.2, opacity=0.5)],
                    transform="rotate(-22 48 48)"))
    d.add(circle(cx, cy, r - 0.8, stroke=lighten(base, 0.7), stroke_width=1.6, opacity=0.5))
    d.add(ellipse(39, 36, 8, 5, "#ffffff", opacity=0.45, transform="rotate(-30 39 36)"))
    return d


def asteroid(variant, size=96):
    d = Doc(size, size, 96, 96)
    g = rng(101 + variant)
    pts = blob_points(48, 48, 26, 11, 0.2, g)
    shape = smooth_closed(pts)
    body = d.radial([(0, "#cfc5bf"), (0.55, "#8f8480"), (1, "#514846")], cx=0.38, cy=0.32, r=0.8)
    clip = d.clip(path(shape, "#fff"))
    shadow = d.blur(4)
    d.add(path(shape, "#000000", opacity=0.35, filter=shadow, transform="translate(2 3)"))
    d.add(path(shape, body))
    craters = []
    spots = [(40, 40, 7), (58, 52, 6), (44, 60, 4.5), (60, 35, 3.5)] if variant == 0 else \
            [(52, 42, 8), (36, 55, 5), (58, 62, 4), (38, 36, 3)]
    for x, y, r in spots:
        craters.append(circle(x, y, r, "#5d5351", opacity=0.7))
        craters.append(path("M%s,%s A%s,%s 0 0 0 %s,%s" % (f(x - r), f(y), f(r), f(r), f(x + r), f(y)),
                            stroke="#e3d9d3", stroke_width=1.3, opacity=0.55))
    d.add(group(craters, clip_path=clip))
    d.add(path(shape, stroke="#3d3533", stroke_width=1.5, opacity=0.6))
    return d


def supernova_tile(size=96):
    d = Doc(size, size, 96, 96)
    glow = d.blur(7)
    core = d.radial([(0, "#ffffff"), (0.45, "#fff3c4"), (1, "#ffb347")])
    d.add(circle(48, 48, 30, "#ffbf5a", opacity=0.7, filter=glow))
    d.add(poly(star_points(48, 48, 40, 10, 8, rot=-90), "#fff0b8", opacity=0.9))
    d.add(poly(star_points(48, 48, 28, 9, 8, rot=-67.5), "#ffd27a", opacity=0.85))
    d.add(circle(48, 48, 15, core))
    d.add(circle(48, 48, 15, stroke="#ffffff", stroke_width=1.5, opacity=0.8))
    return d


def blackhole_tile(size=96):
    d = Doc(size, size, 96, 96)
    glow = d.blur(5)
    disk = d.linear([(0, "#ffcf8a"), (0.5, "#f07f9a"), (1, "#9786ed")], 0, 0, 1, 0)
    d.add(circle(48, 48, 30, "#9786ed", opacity=0.55, filter=glow))
    ring = group([ellipse(48, 48, 38, 11, stroke=disk, stroke_width=7, opacity=0.95)],
                 transform="rotate(-18 48 48)")
    d.add(ring)
    d.add(circle(48, 48, 19, "#ffd9a0", opacity=0.9, filter=d.blur(2.5)))
    d.add(circle(48, 48, 17.5, "#05030a"))
    d.add(group([path("M10,48 A38,11 0 0 0 86,48", stroke=disk, stroke_width=7)],
                transform="rotate(-18 48 48)"))
    d.add(circle(48, 48, 17.5, stroke="#ffe7c2", stroke_width=1.2, opacity=0.7))
    return d


def gammaray_tile(size=96):
    d = Doc(size, size, 96, 96)
    glow = d.blur(5)
    jet = d.linear([(0, "#ffffff", 0), (0.5, "#c8fbff", 0.95), (1, "#ffffff", 0)], 0, 0, 0, 1)
    d.add(circle(48, 48, 24, "#4cc9d6", opacity=0.6, filter=glow))
    d.add(poly([(48, 2), (55, 48), (48, 94), (41, 48)], jet))
    d.add(group([ellipse(48, 48, 26, 8, stroke="#8ff0f5", stroke_width=2.5, opacity=0.8)],
                transform="rotate(-20 48 48)"))
    core = d.radial([(0, "#ffffff"), (0.6, "#d9fdff"), (1, "#4cc9d6")])
    d.add(circle(48, 48, 12, core))
    d.add(poly(star_points(48, 48, 20, 3, 4, rot=-45), "#ffffff", opacity=0.8))
    return d


# --- effect pictures -------------------------------------------------------

def gamma_burst(size=192):
    d = Doc(size, size, 192, 192)
    glow = d.blur(10)
    d.add(circle(96, 96, 46, "#7fe3ee", opacity=0.55, filter=glow))
    g = rng(7)
    rays = []
    for i in range(14):
        a = i * 360 / 14 + g.uniform(-8, 8)
        ln = g.uniform(60, 92)
        wd = g.uniform(3, 7)
        rays.append(poly([(96, 96 - ln), (96 + wd, 96), (96, 96 + 10), (96 - wd, 96)],
                         "#e9feff", opacity=round(g.uniform(0.45, 0.85), 2),
                         transform="rotate(%s 96 96)" % f(a)))
    d.add(group(rays))
    d.add(circle(96, 96, 20, d.radial([(0, "#ffffff"), (1, "#ffffff", 0)])))
    return d


def gamma_ray(w=128, h=512):
    d = Doc(w, h, 128, 512)
    fade = d.linear([(0, "#ffffff", 0), (0.35, "#bff8ff", 0.55), (0.85, "#ffffff", 0.95), (1, "#ffffff", 0.2)],
                    0, 0, 0, 1)
    core = d.linear([(0, "#ffffff", 0), (0.4, "#ffffff", 0.8), (1, "#ffffff", 1)], 0, 0, 0, 1)
    glow = d.blur(9)
    d.add(path("M64,0 L98,512 L30,512 Z", fade, opacity=0.6, filter=glow))
    d.add(path("M64,8 L80,512 L48,512 Z", fade))
    d.add(path("M64,30 L68,512 L60,512 Z", core))
    return d


def supernova_distortion(size=320):
    d = Doc(size, size, 320, 320)
    glow = d.blur(6)
    arms = []
    for k in range(3):
        rot = k * 120
        arms.append(path("M160,160 C200,120 250,130 262,175 C272,220 230,262 180,258",
                         stroke="#ffc27a", stroke_width=14, stroke_linecap="round", opacity=0.55,
                         transform="rotate(%d 160 160)" % rot))
        arms.append(path("M160,160 C196,128 240,138 250,176",
                         stroke="#fff1cc", stroke_width=5, stroke_linecap="round", opacity=0.7,
                         transform="rotate(%d 160 160)" % rot))
    d.add(group(arms, filter=glow))
    d.add(circle(160, 160, 118, stroke="#ffb070", stroke_width=3, opacity=0.25, stroke_dasharray="30 22"))
    return d


def supernova_shine(size=160):
    d = Doc(size, size, 160, 160)
    ring = d.radial([(0, "#ffffff", 0), (0.72, "#ffe6b0", 0), (0.86, "#fff6dd", 0.95), (0.93, "#ffc27a", 0.5),
                     (1, "#ffc27a", 0)])
    d.add(circle(80, 80, 78, ring))
    return d


def blackhole_spiral(size=320):
    d = Doc(size, size, 320, 320)
    glow = d.blur(4)
    arms = []
    for k in range(2):
        pts = []
        for i in range(60):
            t = i / 59.0
            a = math.radians(k * 180 + t * 300)
            r = 24 + 128 * t
            pts.append((160 + r * math.cos(a), 160 + r * math.sin(a)))
        dd = "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts)
        arms.append(path(dd, stroke="#b9a8ff", stroke_width=16, stroke_linecap="round", opacity=0.45))
        arms.append(path(dd, stroke="#ffd1a8", stroke_width=5, stroke_linecap="round", opacity=0.8))
    d.add(group(arms, filter=glow))
    return d


def particle(size=64):
    d = Doc(size, size, 64, 64)
    d.add(circle(32, 32, 31, d.radial([(0, "#ffffff"), (0.25, "#ffffff", 0.85), (1, "#ffffff", 0)])))
    d.add(poly(star_points(32, 32, 30, 3, 4), "#ffffff", opacity=0.6))
    return d
