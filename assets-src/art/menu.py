"""Menu and overlay pieces, the tutorial pictures, the hand atlas and the share background."""
import math

from svglib import (PLANET, INK, CREAM, PEACH, Doc, circle, ellipse, rect, path, poly, group, line, text,
                    star_points, lighten, darken, rng, f)
import hud


# --- menu sheet frames -----------------------------------------------------

def button():
    """Settings buttons; drawn with additive blending, so a dim plate that brightens the sky."""
    w, h = 888, 128
    d = Doc(w, h)
    fill = d.linear([(0, "#5a3658"), (1, "#2f1c3a")], 0, 0, 0, 1)
    d.add(rect(4, 4, w - 8, h - 8, fill, rx=40))
    d.add(rect(5.5, 5.5, w - 11, h - 11, stroke="#b98aa0", stroke_width=3, rx=38.5))
    return d


def close_icon():
    d = Doc(72, 72)
    d.add(circle(36, 36, 32, stroke="#ffffff", stroke_width=4))
    d.add(path("M24,24 L48,48 M48,24 L24,48", stroke="#ffffff", stroke_width=6, stroke_linecap="round"))
    return d


def white2x2():
    d = Doc(2, 2)
    d.add(rect(0, 0, 2, 2, "#ffffff"))
    return d


def switch_bg():
    d = Doc(288, 116)
    d.add(rect(3, 3, 282, 110, "#ffffff", rx=55))
    return d


def switch_button():
    d = Doc(96, 96)
    d.add(circle(48, 50, 44, "#000000", opacity=0.25, filter=d.blur(2)))
    d.add(circle(48, 48, 43, d.radial([(0, "#ffffff"), (1, "#e6e6e6")], cx=0.4, cy=0.3, r=0.8)))
    return d


def processing_wheel():
    d = Doc(192, 192)
    dots = []
    for i in range(8):
        a = math.radians(-90 + i * 45)
        dots.append(circle(96 + 66 * math.cos(a), 96 + 66 * math.sin(a), 17 - i * 1.2, "#ffffff",
                           opacity=round(1 - i * 0.1, 2)))
    d.add(group(dots))
    return d


# --- menuUI files ----------------------------------------------------------

def button_long():
    """Dialog option button; the dialog tints it a warm white, the label is white."""
    w, h = 888, 132
    d = Doc(w, h)
    d.add(rect(6, 14, w - 12, h - 18, "#000000", rx=44, opacity=0.35, filter=d.blur(4)))
    fill = d.linear([(0, "#e3877e"), (1, "#b35a66")], 0, 0, 0, 1)
    d.add(rect(6, 6, w - 12, h - 18, fill, rx=44))
    d.add(rect(7.5, 7.5, w - 15, h - 21, stroke="#ffd9c8", stroke_width=3, rx=42.5, opacity=0.8))
    return d


def event_bg():
    """Row of the cosmic-events screen; light and neutral so a tint colours it."""
    w, h = 888, 222
    d = Doc(w, h)
    d.add(rect(4, 4, w - 8, h - 8, "#ffffff", rx=36, opacity=0.1))
    d.add(rect(5.5, 5.5, w - 11, h - 11, stroke="#ffffff", stroke_width=3, rx=34.5, opacity=0.4))
    d.add(path("M40,7 H%d" % (w - 40), stroke="#ffffff", stroke_width=2, opacity=0.35))
    return d


def event_progress_line():
    d = Doc(800, 16)
    d.add(rect(0, 0, 800, 16, "#ffffff", rx=8))
    return d


def share_bg():
    """Background of the shared score picture (700 x 400 pixels, the board copy sits
    centred at (200, 200) and the score right-aligned under y = 140 from the top)."""
    w, h = 700, 400
    d = Doc(w, h)
    sky = d.linear([(0, "#2c1a40"), (0.6, "#170f2c"), (1, "#0c0a1c")], 0, 0, 0, 1)
    d.add(rect(0, 0, w, h, sky))
    hud.nebula(d, [(560, 60, 260, 120, "#f6b48e", 0.35, 50), (150, 330, 260, 140, "#7a3a6e", 0.35, 60)])
    hud.starfield(d, w, h, 31, 120)
    d.add(rect(30, 30, 340, 340, PEACH, rx=30, opacity=0.3, filter=d.blur(12)))
    d.add(rect(32, 32, 336, 336, "#120c22", rx=28, opacity=0.9))
    d.add(rect(33.5, 33.5, 333, 333, stroke="#f6c9a8", stroke_width=3, rx=26.5, opacity=0.6))
    fill = d.linear([(0, "#fff6ea"), (1, "#f19a86")], 0, 0, 0, 1)
    d.add(text(535, 92, "LUMORA", 48, fill, family="Comfortaa", letter_spacing=3, stroke=INK,
               stroke_width=5, stroke_linejoin="round", paint_order="stroke"))
    d.add(text(640, 290, "POINTS", 30, "#f3d282", anchor="end", letter_spacing=6))
    d.add(text(640, 352, "Can you beat it?", 26, "#f4e3d7", anchor="end", opacity=0.85))
    d.add(line(420, 312, 640, 312, "#f6b48e", 2, opacity=0.5))
    return d


# --- the tutorial hand -----------------------------------------------------

def hand_parts(d, press):
    """A pointing hand in a 155 x 111 frame: the index finger up at the thumb side of the fist,
    the other fingers curled, the thumb folded across the front and a sleeve cuff below."""
    tip = 22 if press else 6
    fill = d.linear([(0, "#ffffff"), (1, "#f3d8c6")], 0, 0, 0, 1)
    back = [rect(50, tip, 22, 78 - tip, rx=11), rect(46, 48, 66, 50, rx=16),
            rect(70, 46, 17, 26, rx=8.5), rect(85, 49, 15, 24, rx=7.5), rect(98, 53, 14, 22, rx=7)]
    parts = [group([sh.replace('fill="none"', 'fill="%s"' % INK) for sh in back], stroke=INK, stroke_width=7,
                   stroke_linejoin="round"),
             group([sh.replace('fill="none"', 'fill="%s"' % fill) for sh in back])]
    # creases between the curled fingers
    parts.append(path("M86,56 V70 M99,60 V73", stroke="#d9b8a6", stroke_width=2.5, stroke_linecap="round"))
    thumb = rect(38, 70, 50, 17, rx=8.5, transform="rotate(-18 63 78)")
    parts.append(thumb.replace('fill="none"', 'fill="%s"' % fill).replace("/>", ' stroke="%s" stroke-width="4"/>' % INK))
    parts.append(rect(52, 93, 56, 14, "#8fb8e8", rx=4, stroke=INK, stroke_width=4))
    if press:
        parts.insert(0, ellipse(61, 24, 28, 8, stroke="#ffffff", stroke_width=4, opacity=0.9))
        parts.insert(0, ellipse(61, 24, 42, 13, stroke="#ffffff", stroke_width=3, opacity=0.5))
    return parts


def swipe_atlas():
    """Two frames of 155 x 111 pixels: the raised hand at (0, 0), the pressing hand at (0, 116)."""
    d = Doc(155, 227)
    for oy, press in ((0, False), (116, True)):
        d.add(group(hand_parts(d, press), transform="translate(0 %d)" % oy))
    return d


# --- tutorial pictures -----------------------------------------------------

def _card(d, w, h):
    d.add(rect(6, 8, w - 12, h - 12, "#000000", rx=30, opacity=0.35, filter=d.blur(5)))
    d.add(rect(6, 6, w - 12, h - 12, "#1b1128", rx=30, opacity=0.82))
    d.add(rect(7.5, 7.5, w - 15, h - 15, stroke="#f6b48e", stroke_width=3, rx=28.5, opacity=0.7))


def _mini_planet(d, x, y, r, cid):
    base = PLANET[cid]
    fill = d.radial([(0, lighten(base, 0.55)), (0.55, base), (1, darken(base, 0.4))], cx=0.36, cy=0.3, r=0.8)
    return [circle(x, y, r * 1.25, base, opacity=0.45, filter=d.blur(r * 0.25)), circle(x, y, r, fill),
            circle(x - r * 0.3, y - r * 0.35, r * 0.28, "#ffffff", opacity=0.45)]


def _finger(d, x, y, scale=1.0):
    """The pressing hand with its fingertip at (x, y)."""
    return group(hand_parts(d, True), transform="translate(%s %s) scale(%s) translate(-61 -24)" % (
        f(x), f(y), f(scale)))


def _arrow(x1, y1, x2, y2, col="#ffffff", wd=8):
    a = math.atan2(y2 - y1, x2 - x1)
    hx, hy = x2 - 22 * math.cos(a), y2 - 22 * math.sin(a)
    left = (hx + 14 * math.cos(a + math.pi / 2), hy + 14 * math.sin(a + math.pi / 2))
    right = (hx - 14 * math.cos(a + math.pi / 2), hy - 14 * math.sin(a + math.pi / 2))
    return group([line(x1, y1, hx, hy, col, wd, stroke_linecap="round"),
                  poly([(x2, y2), left, right], col, stroke=col, stroke_width=3, stroke_linejoin="round")])


def tut0():
    w, h = 600, 80
    d = Doc(w, h)
    _card(d, w, h)
    d.add(text(300, 52, "Tap to launch · tap again to stop", 30, CREAM))
    return d


def _grid(d, x0, y0, n, cell):
    lines = []
    for i in range(n + 1):
        lines.append(line(x0 + i * cell, y0, x0 + i * cell, y0 + n * cell, "#ffffff", 1.5, opacity=0.15))
        lines.append(line(x0, y0 + i * cell, x0 + n * cell, y0 + i * cell, "#ffffff", 1.5, opacity=0.15))
    d.add(rect(x0, y0, n * cell, n * cell, "#0d0818", opacity=0.6))
    d.add(group(lines))


def tut1():
    """Lesson: five or more planets of one colour combine."""
    w, h = 540, 540
    d = Doc(w, h)
    _card(d, w, h)
    d.add(text(270, 70, "Join 5 of a colour", 40, "#f3d282"))
    x0, y0, cell = 120, 110, 50
    _grid(d, x0, y0, 6, cell)
    group_cells = [(1, 2), (2, 2), (3, 2), (3, 3), (3, 4)]
    parts = []
    for cx, cy in group_cells:
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 19, 0)
    for (cx, cy, cid) in ((1, 4, 1), (5, 1, 2), (4, 5, 3), (0, 0, 3)):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 19, cid)
    d.add(group(parts))
    d.add(path("M%s,%s H%s V%s" % (f(x0 + cell * 1.5), f(y0 + cell * 2.5), f(x0 + cell * 3.5), f(y0 + cell * 4.5)),
               stroke="#ffffff", stroke_width=5, stroke_linecap="round", stroke_linejoin="round", opacity=0.6,
               stroke_dasharray="2 12"))
    d.add(poly(star_points(x0 + cell * 4.6, y0 + cell * 2.2, 26, 6, 4), "#fff3c4"))
    d.add(text(270, 470, "They clear and score.", 30, CREAM))
    d.add(text(270, 510, "Bigger groups score more!", 26, CREAM, opacity=0.75))
    return d


def tut2():
    """Lesson: stop the flying planets with a tap, here inside a ring of planets."""
    w, h = 540, 540
    d = Doc(w, h)
    _card(d, w, h)
    d.add(text(270, 70, "Tap to stop them", 40, "#f3d282"))
    x0, y0, cell = 120, 110, 50
    _grid(d, x0, y0, 6, cell)
    parts = []
    ring = [(i, 0) for i in range(6)] + [(5, j) for j in range(1, 6)] + [(i, 5) for i in range(5)] + \
           [(0, j) for j in range(1, 5)]
    for k, (cx, cy) in enumerate(ring):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 15, k % 3)
    parts += _mini_planet(d, x0 + cell * 2.5, y0 + cell * 2.5, 19, 3)
    d.add(group(parts))
    d.add(_arrow(x0 + cell * 2.5, y0 - 10, x0 + cell * 2.5, y0 + cell * 1.7, "#ffffff", 6))
    d.add(line(x0 + cell * 1.8, y0 + cell * 3.3, x0 + cell * 3.2, y0 + cell * 3.3, "#ffffff", 5,
               stroke_linecap="round", opacity=0.7))
    d.add(_finger(d, 452, 380, 0.6))
    d.add(text(270, 470, "Touch again while they fly", 30, CREAM))
    d.add(text(270, 510, "to halt them where they are.", 26, CREAM, opacity=0.75))
    return d


def tut3():
    """Lesson: hold the fast-forward button (shown to the button's right)."""
    w, h = 600, 288
    d = Doc(w, h)
    _card(d, w, h)
    d.add(_arrow(150, 144, 30, 144, "#f3d282", 10))
    d.add(text(370, 120, "Hold to", 44, "#f3d282"))
    d.add(text(370, 180, "fast-forward", 44, "#f3d282"))
    d.add(text(370, 232, "the flight", 28, CREAM, opacity=0.8))
    return d


def tut4():
    """Lesson: after halting, swipe to send the planets on; costs a gravity wave."""
    w, h = 540, 580
    d = Doc(w, h)
    _card(d, w, h)
    d.add(text(270, 70, "Swipe to steer", 40, "#f3d282"))
    x0, y0, cell = 120, 110, 50
    _grid(d, x0, y0, 6, cell)
    parts = []
    for cx, cy, cid in ((1, 3, 2), (2, 3, 2)):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 19, cid)
    d.add(group(parts))
    d.add(_arrow(x0 + cell * 3, y0 + cell * 3.5, x0 + cell * 5.8, y0 + cell * 3.5, "#9ff3ff", 8))
    d.add(_finger(d, 180, 380, 0.6))
    d.add(_arrow(240, 410, 380, 410, "#ffffff", 6))
    gw = hud.gravitywave()
    d.add(group(gw.body, transform="translate(150 430) scale(0.9)"))
    d.defs.extend(gw.defs)
    d.add(text(300, 470, "= one gravity wave", 30, CREAM, anchor="start", transform="translate(-70 0)"))
    d.add(text(270, 520, "Stop the planets, then swipe", 28, CREAM, opacity=0.8))
    d.add(text(270, 556, "to send them on. Combos earn waves.", 24, CREAM, opacity=0.7))
    return d


def pictures(menu_prefix):
    return [
        (menu_prefix + "button.png", button()),
        (menu_prefix + "close.png", close_icon()),
        (menu_prefix + "white2x2.png", white2x2()),
        (menu_prefix + "switchBg.png", switch_bg()),
        (menu_prefix + "switchButton.png", switch_button()),
        (menu_prefix + "processingWheel.png", processing_wheel()),
        ("menuUI/buttonLong.png", button_long()),
        ("menuUI/eventBg.png", event_bg()),
        ("menuUI/eventProgressLine.png", event_progress_line()),
        ("menuUI/shareBg.png", share_bg()),
        ("menuUI/swipeAtlas.png", swipe_atlas()),
        ("menuUI/tut_0.png", tut0()),
        ("menuUI/tut_1.png", tut1()),
        ("menuUI/tut_2.png", tut2()),
        ("menuUI/tut_3.png", tut3()),
        ("menuUI/tut_4.png", tut4()),
    ]

