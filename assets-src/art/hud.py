"""Backgrounds, the board picture, the HUD icons and in-game feedback pictures."""
import math

from svglib import (PLANET, INK, CREAM, PEACH, NIGHT, Doc, circle, ellipse, rect, path, poly, group, line,
                    text, star_points, lighten, darken, mixc, rng, f)


# --- backgrounds -----------------------------------------------------------

def starfield(d, w, h, seed, count, top_fade=0.0):
    g = rng(seed)
    stars = []
    for _ in range(count):
        x = g.uniform(0, w)
        y = g.uniform(0, h)
        if y < top_fade * h and g.random() < 0.85:
            continue
        r = g.choice((0.8, 1.0, 1.2, 1.5, 1.8, 2.4))
        op = round(g.uniform(0.35, 0.95), 2)
        col = g.choice(("#ffffff", "#ffffff", "#ffe9d6", "#dfe6ff"))
        stars.append(circle(x, y, r, col, opacity=op))
    d.add(group(stars))
    glow = d.blur(5)
    bright = []
    for _ in range(count // 40):
        x = g.uniform(0, w)
        y = g.uniform(top_fade * h, h)
        bright.append(circle(x, y, 7, "#ffffff", opacity=0.35, filter=glow))
        bright.append(poly(star_points(x, y, 11, 1.4, 4), "#ffffff", opacity=0.8))
        bright.append(circle(x, y, 2.2, "#ffffff"))
    d.add(group(bright))


def nebula(d, blobs):
    for (cx, cy, rx, ry, col, op, sd) in blobs:
        d.add(ellipse(cx, cy, rx, ry, col, opacity=op, filter=d.blur(sd)))


def background():
    """Deep space lit from above by a bright nearby star: a warm glow behind the score
    at the top fading into a violet nebula and the dark sky around the board."""
    w, h = 1080, 1920
    d = Doc(w, h)
    sky = d.linear([(0, "#ffe4c2"), (0.07, "#f9c3a0"), (0.14, "#e48f86"), (0.23, "#8e4a6e"),
                    (0.36, "#3f2452"), (0.55, "#1b1233"), (0.8, "#110c24"), (1, "#0a0818")], 0, 0, 0, 1)
    d.add(rect(0, 0, w, h, sky))
    nebula(d, [(200, 700, 420, 260, "#c05a8a", 0.28, 90), (880, 980, 380, 300, "#5a4ad0", 0.22, 100),
               (540, 1500, 600, 260, "#3d6fb0", 0.16, 110), (300, 1750, 380, 200, "#a04d7c", 0.18, 90),
               (540, -80, 700, 260, "#fff3dc", 0.7, 90)])
    starfield(d, w, h, 11, 420, top_fade=0.2)
    return d


def background_dark():
    w, h = 1080, 1920
    d = Doc(w, h)
    sky = d.linear([(0, "#2a1838"), (0.4, "#1a1130"), (1, "#0b0818")], 0, 0, 0, 1)
    d.add(rect(0, 0, w, h, sky))
    nebula(d, [(260, 520, 420, 300, "#7a3a6e", 0.25, 100), (860, 1300, 420, 340, "#3f3a9a", 0.22, 110)])
    starfield(d, w, h, 23, 260)
    return d


# --- the board -------------------------------------------------------------

def gamefield():
    """Grid lines of the 13 x 13 board on a dark glass plate. The grid fills the middle
    80 % of the picture (the board shows it 1.25 times the grid's size); the outer
    ring of cells, where items orbit and are lost, is a darker lane."""
    s = 1000
    d = Doc(s, s)
    g0, g1 = 100, 900
    cell = (g1 - g0) / 13.0
    glow = d.blur(22)
    d.add(rect(g0 - 14, g0 - 14, 828, 828, PEACH, rx=40, opacity=0.3, filter=glow))
    plate = d.linear([(0, "#22163a"), (1, "#120c22")], 0, 0, 0, 1)
    d.add(rect(g0 - 10, g0 - 10, 820, 820, plate, rx=34, opacity=0.9))
    d.add(rect(g0 - 10, g0 - 10, 820, 820, stroke="#f6c9a8", stroke_width=3, rx=34, opacity=0.55))
    # the rim lane
    lane = "M%s,%sH%sV%sH%sZ M%s,%sV%sH%sV%sZ" % (
        f(g0), f(g0), f(g1), f(g1), f(g0),
        f(g0 + cell), f(g0 + cell), f(g1 - cell), f(g1 - cell), f(g0 + cell))
    d.add(path(lane, "#05030c", opacity=0.45, fill_rule="evenodd"))
    inner = d.radial([(0, "#3a2a5a", 0.55), (1, "#3a2a5a", 0)])
    d.add(rect(g0 + cell, g0 + cell, 11 * cell, 11 * cell, inner))
    lines = []
    for i in range(14):
        p = g0 + i * cell
        lines.append(line(p, g0, p, g1, "#ffffff", 1.6, opacity=0.11))
        lines.append(line(g0, p, g1, p, "#ffffff", 1.6, opacity=0.11))
    d.add(group(lines))
    dots = []
    for i in range(1, 13):
        for j in range(1, 13):
            dots.append(circle(g0 + i * cell, g0 + j * cell, 2.2, "#ffffff", opacity=0.18))
    d.add(group(dots))
    d.add(rect(g0 + cell, g0 + cell, 11 * cell, 11 * cell, stroke="#f6b48e", stroke_width=2.5, opacity=0.45))
    return d


def dimmer():
    d = Doc(680, 680)
    d.add(rect(16, 16, 648, 648, "#0a0716", rx=44, opacity=0.95, filter=d.blur(5)))
    return d


def panel():
    """The game-over panel (also the soft card behind the title menu's board)."""
    d = Doc(680, 680)
    d.add(rect(30, 30, 620, 620, PEACH, rx=54, opacity=0.45, filter=d.blur(14)))
    fill = d.linear([(0, "#2c1b40"), (1, "#140d24")], 0, 0, 0, 1)
    d.add(rect(30, 30, 620, 620, fill, rx=54, opacity=0.95))
    edge = d.linear([(0, "#ffd9b8"), (0.5, "#e48f86"), (1, "#9786ed")], 0, 0, 1, 1)
    d.add(rect(31.5, 31.5, 617, 617, stroke=edge, stroke_width=3, rx=53))
    d.add(path("M100,44 H580", stroke="#ffffff", stroke_width=2, opacity=0.25, stroke_linecap="round"))
    g = rng(5)
    dots = []
    for _ in range(40):
        dots.append(circle(g.uniform(60, 620), g.uniform(60, 620), g.choice((1, 1.4, 2)), "#ffffff",
                           opacity=round(g.uniform(0.1, 0.35), 2)))
    d.add(group(dots))
    return d


def stars_strip():
    """Five stars; the rank shader greys out those beyond the player's percentile."""
    d = Doc(480, 96)
    fill = d.linear([(0, "#fff1c2"), (0.6, "#f3d282"), (1, "#d9a24e")], 0, 0, 0, 1)
    glow = d.blur(4)
    for i in range(5):
        cx = 48 + 96 * i
        pts = star_points(cx, 50, 40, 17, 5)
        d.add(poly(pts, "#f3b65a", opacity=0.6, filter=glow))
        d.add(poly(pts, fill, stroke="#a8672e", stroke_width=2.5, stroke_linejoin="round"))
        d.add(poly(star_points(cx - 3, 44, 14, 6, 5), "#ffffff", opacity=0.45))
    return d


# --- icons -----------------------------------------------------------------

def badge(d, light=False):
    """Round icon plate: dark on the bright top of the screen, light on the dark bottom."""
    if light:
        fill = d.radial([(0, "#fffaf4"), (1, "#e8cdbd")], cx=0.4, cy=0.3, r=0.8)
        rim = "#ffffff"
    else:
        fill = d.radial([(0, "#8c5e50"), (1, "#553630")], cx=0.4, cy=0.3, r=0.8)
        rim = "#f7d9c4"
    d.add(circle(50, 52, 45, "#000000", opacity=0.25, filter=d.blur(2.5)))
    d.add(circle(50, 50, 45, fill))
    d.add(circle(50, 50, 43.5, stroke=rim, stroke_width=2.2, opacity=0.7))
    return INK if light else CREAM


def glyph(name, col):
    if name == "play":
        return [path("M40,30 Q36,28 36,33 V67 Q36,72 40,70 L71,53 Q75,50 71,47 Z", col)]
    if name == "pause":
        return [rect(33, 30, 12, 40, col, rx=4), rect(55, 30, 12, 40, col, rx=4)]
    if name == "back":
        return [path("M56,28 L34,50 L56,72", stroke=col, stroke_width=9, stroke_linecap="round",
                     stroke_linejoin="round"),
                path("M36,50 H70", stroke=col, stroke_width=9, stroke_linecap="round")]
    if name == "replay":
        return [path("M70,56 A21,21 0 1 1 63,34", stroke=col, stroke_width=8, stroke_linecap="round"),
                poly([(58, 22), (75, 31), (59, 44)], col, stroke=col, stroke_width=3, stroke_linejoin="round")]
    if name == "forward":
        return [path("M28,32 Q26,30 26,34 V66 Q26,70 29,68 L50,53 Q53,50 50,47 Z", col),
                path("M52,32 Q50,30 50,34 V66 Q50,70 53,68 L74,53 Q77,50 74,47 Z", col)]
    if name == "settings":
        teeth = []
        for i in range(8):
            teeth.append(rect(45, 20, 10, 14, col, rx=2.5, transform="rotate(%d 50 50)" % (i * 45)))
        return teeth + [circle(50, 50, 20, col)]
    if name == "list":
        return [rect(26, 48, 14, 24, col, rx=3), rect(43, 32, 14, 40, col, rx=3), rect(60, 40, 14, 32, col, rx=3),
                poly(star_points(50, 23, 6.5, 2.8, 5), col)]
    if name == "stats":
        return [path("M27,28 V71 H75", stroke=col, stroke_width=5, stroke_linecap="round",
                     stroke_linejoin="round"),
                path("M35,61 L46,48 L56,55 L70,35", stroke=col, stroke_width=6, stroke_linecap="round",
                     stroke_linejoin="round"),
                circle(35, 61, 4.5, col), circle(46, 48, 4.5, col), circle(56, 55, 4.5, col),
                circle(70, 35, 4.5, col)]
    if name == "objects":
        return [rect(41, 41, 18, 18, col, rx=3, transform="rotate(45 50 50)"),
                rect(18, 44, 18, 12, col, rx=2, transform="rotate(45 50 50)"),
                rect(64, 44, 18, 12, col, rx=2, transform="rotate(45 50 50)"),
                line(36, 50, 64, 50, col, 3, transform="rotate(45 50 50)"),
                path("M60,32 A10,10 0 0 1 68,40", stroke=col, stroke_width=3, stroke_linecap="round"),
                path("M63,25 A17,17 0 0 1 75,37", stroke=col, stroke_width=3, stroke_linecap="round")]
    if name == "time":
        return [circle(50, 50, 24, stroke=col, stroke_width=6),
                path("M50,36 V50 L60,57", stroke=col, stroke_width=6, stroke_linecap="round",
                     stroke_linejoin="round"),
                poly(star_points(72, 27, 8, 3, 4), col)]
    raise KeyError(name)


def icon(name, light=False, size=144):
    d = Doc(size, size, 100, 100)
    col = badge(d, light)
    parts = glyph(name, col)
    if name == "settings":
        # the gear's hole shows the plate beneath
        parts.append(circle(50, 50, 8.5, "#f3e4d9" if light else "#6e4a40"))
    d.add(group(parts))
    return d


def plain_icon(name, col="#ffffff", size=144):
    d = Doc(size, size, 100, 100)
    d.add(group(glyph(name, col), transform="translate(-25 -25) scale(1.5)"))
    return d


def lives(n):
    """Lives indicator: four orbs around a heart, n of them lit."""
    d = Doc(176, 176, 100, 100)
    badge(d)
    glow = d.blur(2.5)
    lit = d.radial([(0, "#ffe1e1"), (0.5, PLANET[0]), (1, darken(PLANET[0], 0.35))], cx=0.38, cy=0.32, r=0.8)
    for i in range(4):
        a = math.radians(-135 + 90 * i)
        x, y = 50 + 29 * math.cos(a), 50 + 29 * math.sin(a)
        if i < n:
            d.add(circle(x, y, 11, PLANET[0], opacity=0.8, filter=glow))
            d.add(circle(x, y, 9, lit))
            d.add(circle(x - 2.5, y - 3, 2.6, "#ffffff", opacity=0.6))
        else:
            d.add(circle(x, y, 8.5, "#2a1a1a", opacity=0.45))
            d.add(circle(x, y, 8.5, stroke="#f7d9c4", stroke_width=1.6, opacity=0.45))
    heart = "M50,62 C36,52 38,40 45,40 C48,40 50,43 50,45 C50,43 52,40 55,40 C62,40 64,52 50,62 Z"
    d.add(path(heart, CREAM if n > 0 else "#8a7a76", opacity=0.95 if n > 0 else 0.6))
    return d


def gravitywave():
    """Gravity-wave counter icon: a source with three wave fronts (white, so the HUD can
    grey out spent ones; the dark edge keeps it readable on the bright sky)."""
    d = Doc(64, 64)
    cx = 18
    arcs = ["M%s,%s A%s,%s 0 0 1 %s,%s" % (f(cx), f(32 - r), f(r), f(r), f(cx), f(32 + r)) for r in (11, 19, 27)]
    d.add(group([path(a, stroke=INK, stroke_width=9, stroke_linecap="round") for a in arcs], opacity=0.8))
    d.add(group([path(a, stroke="#ffffff", stroke_width=5.5, stroke_linecap="round") for a in arcs]))
    d.add(circle(cx - 6, 32, 6, INK, opacity=0.8))
    d.add(circle(cx - 6, 32, 4, "#ffffff"))
    return d


def hand_icon():
    """The collectible hand that sits on a planet."""
    d = Doc(64, 64)
    shapes = [rect(19, 28, 28, 26, rx=9), rect(19, 12, 7, 24, rx=3.5), rect(26.5, 9, 7, 26, rx=3.5),
              rect(34, 10, 7, 25, rx=3.5), rect(41, 14, 6.5, 22, rx=3.2),
              rect(8, 30, 7, 20, rx=3.5, transform="rotate(-40 12 40)")]
    d.add(group([s.replace('fill="none"', 'fill="%s"' % INK) for s in shapes], stroke=INK, stroke_width=4,
                stroke_linejoin="round"))
    fill = d.linear([(0, "#ffffff"), (1, "#f6dccb")], 0, 0, 0, 1)
    d.add(group([s.replace('fill="none"', 'fill="%s"' % fill) for s in shapes]))
    d.add(circle(33, 42, 4.5, "#f6b48e", opacity=0.8))
    return d


def dead_indicator():
    d = Doc(64, 64)
    col = "#f07c7c"
    d.add(circle(32, 32, 22, col, opacity=0.55, filter=d.blur(4)))
    d.add(circle(32, 32, 20, stroke=col, stroke_width=4))
    d.add(path("M22,22 L42,42 M42,22 L22,42", stroke="#ffffff", stroke_width=5.5, stroke_linecap="round"))
    return d


def death_line():
    """White so the board can tint it; its bright foot sits at 17 % of the height."""
    d = Doc(64, 192)
    beam = d.linear([(0, "#ffffff", 0), (0.7, "#ffffff", 0.7), (1, "#ffffff", 0.2)], 0, 0, 0, 1)
    d.add(rect(22, 0, 20, 170, beam, rx=10, filter=d.blur(4)))
    d.add(rect(29, 8, 6, 156, beam, rx=3))
    d.add(circle(32, 159, 14, d.radial([(0, "#ffffff"), (1, "#ffffff", 0)])))
    return d


def trail():
    d = Doc(64, 64)
    d.add(circle(32, 32, 30, d.radial([(0, "#ffffff"), (0.4, "#ffffff", 0.7), (1, "#ffffff", 0)])))
    return d


def done():
    d = Doc(680, 680)
    col = "#78e7c8"
    d.add(circle(340, 340, 250, col, opacity=0.35, filter=d.blur(30)))
    d.add(circle(340, 340, 230, stroke=col, stroke_width=18, opacity=0.9))
    check = "M220,350 L305,430 L470,255"
    d.add(path(check, stroke=col, stroke_width=70, stroke_linecap="round", stroke_linejoin="round",
               opacity=0.5, filter=d.blur(12)))
    d.add(path(check, stroke="#ffffff", stroke_width=44, stroke_linecap="round", stroke_linejoin="round"))
    return d


def gravity_wave_effect():
    """A wave front sweeping towards the top (the game rotates it to the swipe's direction)."""
    d = Doc(680, 680)
    glow = d.blur(10)
    arcs = []
    for i, (r, op, wd) in enumerate(((120, 0.35, 14), (200, 0.55, 18), (280, 0.8, 22))):
        dd = "M%s,%s A%s,%s 0 0 1 %s,%s" % (f(340 - r * 0.95), f(520 - r * 0.6), f(r), f(r * 0.75),
                                            f(340 + r * 0.95), f(520 - r * 0.6))
        arcs.append(path(dd, stroke="#9ff3ff", stroke_width=wd * 2, stroke_linecap="round", opacity=op * 0.6,
                         filter=glow))
        arcs.append(path(dd, stroke="#ffffff", stroke_width=wd * 0.6, stroke_linecap="round", opacity=op))
    d.add(group(arcs))
    for x in (250, 340, 430):
        d.add(path("M%d,150 L%d,110 L%d,150" % (x - 26, x, x + 26), stroke="#ffffff", stroke_width=10,
                   stroke_linecap="round", stroke_linejoin="round", opacity=0.5))
    return d


def gravity_wave_fail():
    d = Doc(680, 680)
    col = "#ff7a7a"
    d.add(circle(340, 340, 260, col, opacity=0.22, filter=d.blur(40)))
    d.add(circle(340, 340, 250, stroke=col, stroke_width=16, opacity=0.8, stroke_dasharray="90 40"))
    x = "M250,250 L430,430 M430,250 L250,430"
    d.add(path(x, stroke=col, stroke_width=60, stroke_linecap="round", opacity=0.45, filter=d.blur(10)))
    d.add(path(x, stroke="#ffe0e0", stroke_width=30, stroke_linecap="round"))
    return d


def trackpad():
    """The swipe area under the board, drawn faint (the game shows it at low opacity)."""
    w, h = 540, 308
    d = Doc(w, h)
    d.add(rect(6, 6, w - 12, h - 12, "#ffffff", rx=46, opacity=0.08))
    d.add(rect(6, 6, w - 12, h - 12, stroke="#ffffff", stroke_width=5, rx=46, opacity=0.9))
    dots = []
    for i in range(1, 12):
        for j in range(1, 6):
            dots.append(circle(i * 45, j * 51.3, 2.2, "#ffffff", opacity=0.3))
    d.add(group(dots))
    d.add(circle(w / 2, h / 2, 40, stroke="#ffffff", stroke_width=4, opacity=0.7))
    d.add(circle(w / 2, h / 2, 14, "#ffffff", opacity=0.5))
    ch = []
    for dx, dy, rot in ((0, -95, 0), (0, 95, 180), (-150, 0, -90), (150, 0, 90)):
        cx, cy = w / 2 + dx, h / 2 + dy
        ch.append(path("M%s,%s L%s,%s L%s,%s" % (f(cx - 16), f(cy + 8), f(cx), f(cy - 8), f(cx + 16), f(cy + 8)),
                       stroke="#ffffff", stroke_width=5, stroke_linecap="round", stroke_linejoin="round",
                       opacity=0.6, transform="rotate(%d %s %s)" % (rot, f(cx), f(cy))))
    d.add(group(ch))
    return d


def trackpad_effect():
    w, h = 540, 308
    d = Doc(w, h)
    fill = d.radial([(0, "#ffffff", 0.55), (1, "#ffffff", 0.12)], r=0.7)
    d.add(rect(6, 6, w - 12, h - 12, fill, rx=46))
    d.add(rect(6, 6, w - 12, h - 12, stroke="#ffffff", stroke_width=6, rx=46))
    return d


def touch_effect():
    d = Doc(256, 256)
    d.add(circle(128, 128, 110, "#ffffff", opacity=0.45, filter=d.blur(8)))
    d.add(circle(128, 128, 112, stroke="#ffffff", stroke_width=10))
    d.add(circle(128, 128, 100, d.radial([(0, "#ffffff", 0.05), (1, "#ffffff", 0.35)])))
    return d


def notification_bg():
    """Banner for notices: a light card for dark-brown text and a small picture."""
    w, h = 860, 212
    d = Doc(w, h)
    d.add(rect(14, 18, w - 28, h - 28, "#000000", rx=44, opacity=0.35, filter=d.blur(7)))
    fill = d.linear([(0, "#fffaf5"), (1, "#f1dccd")], 0, 0, 0, 1)
    d.add(rect(12, 10, w - 24, h - 26, fill, rx=44))
    d.add(rect(13.5, 11.5, w - 27, h - 29, stroke="#eab196", stroke_width=3, rx=42.5))
    d.add(path("M70,22 H%d" % (w - 70), stroke="#ffffff", stroke_width=3, stroke_linecap="round", opacity=0.9))
    return d


def title():
    """The logo: LUMORA with its O drawn as a ringed planet."""
    w, h = 880, 220
    d = Doc(w, h)
    fill = d.linear([(0, "#fff6ea"), (0.55, "#ffd2ae"), (1, "#f19a86")], 0, 0, 0, 1)
    letters = [("L", 88), ("U", 204), ("M", 358), ("R", 638), ("A", 764)]
    shadow = d.blur(6)
    for ch, x in letters:
        d.add(text(x, 170, ch, 160, INK, family="Comfortaa", opacity=0.45, filter=shadow,
                   transform="translate(0 6)"))
    for ch, x in letters:
        d.add(text(x, 170, ch, 160, fill, family="Comfortaa", stroke=INK, stroke_width=12,
                   stroke_linejoin="round", paint_order="stroke"))
    # the O: a lavender planet with a ring, outlined like the letters
    cx, cy, r = 517, 114, 56
    ring_back = "M%s,%s A92,24 0 0 1 %s,%s" % (f(cx - 92), f(cy), f(cx + 92), f(cy))
    ring_front = "M%s,%s A92,24 0 0 0 %s,%s" % (f(cx - 92), f(cy), f(cx + 92), f(cy))
    rot = "rotate(-16 %s %s)" % (f(cx), f(cy))
    d.add(path(ring_back, stroke=INK, stroke_width=20, transform=rot))
    d.add(path(ring_back, stroke="#fff0e0", stroke_width=9, transform=rot))
    body = d.radial([(0, "#e4dcff"), (0.55, PLANET[1]), (1, darken(PLANET[1], 0.35))], cx=0.36, cy=0.3, r=0.8)
    d.add(circle(cx, cy, r + 6, INK))
    d.add(circle(cx, cy, r, body))
    d.add(ellipse(cx - 18, cy - 22, 16, 9, "#ffffff", opacity=0.45, transform="rotate(-30 %s %s)" % (
        f(cx - 18), f(cy - 22))))
    d.add(path(ring_front, stroke=INK, stroke_width=20, stroke_linecap="round", transform=rot))
    d.add(path(ring_front, stroke="#fff0e0", stroke_width=9, stroke_linecap="round", transform=rot))
    for x, y, r2 in ((30, 46, 15), (856, 40, 12), (846, 196, 9), (290, 26, 8)):
        d.add(poly(star_points(x, y, r2, r2 * 0.22, 4), "#fff6ea", stroke=INK, stroke_width=2.5,
                   stroke_linejoin="round"))
    return d


def share_button():
    w, h = 400, 120
    d = Doc(w, h)
    d.add(rect(8, 14, w - 16, h - 20, "#000000", rx=50, opacity=0.3, filter=d.blur(4)))
    fill = d.linear([(0, "#f0958a"), (1, "#c4606a")], 0, 0, 0, 1)
    d.add(rect(8, 8, w - 16, h - 20, fill, rx=50))
    d.add(rect(9.5, 9.5, w - 19, h - 23, stroke="#ffd9c8", stroke_width=3, rx=48.5, opacity=0.8))
    col = CREAM
    d.add(group([line(92, 38, 64, 56, col, 5), line(64, 56, 92, 74, col, 5),
                 circle(94, 37, 10, col), circle(62, 56, 10, col), circle(94, 75, 10, col)]))
    d.add(text(235, 74, "SHARE", 40, col, letter_spacing=4))
    return d


def pictures():
    out = [
        ("sprites/bg.png", background()),
        ("sprites/bg_dark.png", background_dark()),
        ("sprites/gamefield.png", gamefield()),
        ("sprites/go_bg.png", dimmer()),
        ("sprites/go_bg_title.png", panel()),
        ("sprites/go_stars.png", stars_strip()),
        ("sprites/pauseIcon.png", icon("pause")),
        ("sprites/icon_back.png", icon("back")),
        ("sprites/icon_settings.png", icon("settings")),
        ("sprites/icon_time.png", icon("time")),
        ("sprites/icon_objects.png", icon("objects")),
        ("sprites/icon_list.png", icon("list")),
        ("sprites/icon_stats.png", icon("stats", light=True)),
        ("sprites/icon_play.png", icon("play", light=True)),
        ("sprites/icon_replay.png", icon("replay", light=True)),
        ("sprites/icon_forward.png", icon("forward", light=True, size=96)),
        ("sprites/icon_replay_white.png", plain_icon("replay")),
        ("sprites/gravitywave.png", gravitywave()),
        ("sprites/gravityWaveEffect.png", gravity_wave_effect()),
        ("sprites/gravityWaveFail.png", gravity_wave_fail()),
        ("sprites/hand.png", hand_icon()),
        ("sprites/deadIndicator.png", dead_indicator()),
        ("sprites/deathLine.png", death_line()),
        ("sprites/trail.png", trail()),
        ("sprites/done.png", done()),
        ("sprites/trackpad.png", trackpad()),
        ("sprites/notbg.png", notification_bg()),
        ("sprites/title.png", title()),
        ("sprites/button_share.png", share_button()),
        ("menuUI/trackPadEffect.png", trackpad_effect()),
        ("menuUI/touchEffect.png", touch_effect()),
    ]
    for n in range(5):
        out.append(("sprites/life_%d.png" % n, lives(n)))
    return out
