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
#
# Each lesson picture says what to do and what will happen, in as few words as will read on a
# phone: the body text is at least 36 px (about 16 points on a 390 x 844 phone, where a card of
# 540 px is shown about 236 points tall). The cards shown over the trackpad (tut_1, tut_2, tut_4)
# and the fast-forward card (tut_3) reach up over the board's bottom rows where they are placed;
# their upper part (CLEAR_TOP) is left empty so that the rim and the planets circling on it stay
# in sight.

GOLD = "#f3d282"
RED = "#f07c7c"
CLEAR_TOP = {"tut_1": 76, "tut_2": 76, "tut_3": 54, "tut_4": 96}


def _card(d, w, h, top=0):
    d.add(rect(6, top + 8, w - 12, h - top - 12, "#000000", rx=30, opacity=0.35, filter=d.blur(5)))
    d.add(rect(6, top + 6, w - 12, h - top - 12, "#1b1128", rx=30, opacity=0.9))
    d.add(rect(7.5, top + 7.5, w - 15, h - top - 15, stroke="#f6b48e", stroke_width=3, rx=28.5, opacity=0.7))


def _mini_planet(d, x, y, r, cid, opacity=None):
    base = PLANET[cid]
    fill = d.radial([(0, lighten(base, 0.55)), (0.55, base), (1, darken(base, 0.4))], cx=0.36, cy=0.3, r=0.8)
    parts = [circle(x, y, r * 1.25, base, opacity=0.45, filter=d.blur(r * 0.25)), circle(x, y, r, fill),
             circle(x - r * 0.3, y - r * 0.35, r * 0.28, "#ffffff", opacity=0.45)]
    return [group(parts, opacity=opacity)] if opacity is not None else parts


def _finger(d, x, y, scale=1.0):
    """The pressing hand with its fingertip at (x, y)."""
    return group(hand_parts(d, True), transform="translate(%s %s) scale(%s) translate(-61 -24)" % (
        f(x), f(y), f(scale)))


def _arrow(x1, y1, x2, y2, col="#ffffff", wd=8, head=22):
    a = math.atan2(y2 - y1, x2 - x1)
    hx, hy = x2 - head * math.cos(a), y2 - head * math.sin(a)
    side = head * 0.64
    left = (hx + side * math.cos(a + math.pi / 2), hy + side * math.sin(a + math.pi / 2))
    right = (hx - side * math.cos(a + math.pi / 2), hy - side * math.sin(a + math.pi / 2))
    return group([line(x1, y1, hx, hy, col, wd, stroke_linecap="round"),
                  poly([(x2, y2), left, right], col, stroke=col, stroke_width=3, stroke_linejoin="round")])


def _cross(x, y, r, col=RED, wd=6):
    return path("M%s,%s L%s,%s M%s,%s L%s,%s" % (f(x - r), f(y - r), f(x + r), f(y + r), f(x + r), f(y - r),
                                                f(x - r), f(y + r)), stroke=col, stroke_width=wd,
                stroke_linecap="round")


def _heart(x, y, s, col):
    """A heart about 2 s wide, centred at (x, y)."""
    return path("M0,14 C-14,4 -12,-8 -5,-8 C-2,-8 0,-5 0,-3 C0,-5 2,-8 5,-8 C12,-8 14,4 0,14 Z", col,
                transform="translate(%s %s) scale(%s)" % (f(x), f(y), f(s / 12)))


def _grid(d, x0, y0, cols, rows, cell, rim=None):
    """A piece of the board; `rim` names the row (from the top) drawn as the board's rim."""
    d.add(rect(x0, y0, cols * cell, rows * cell, "#0d0818", opacity=0.7))
    if rim is not None:
        d.add(rect(x0, y0 + rim * cell, cols * cell, cell, "#f6b48e", opacity=0.12))
    lines = []
    for i in range(cols + 1):
        lines.append(line(x0 + i * cell, y0, x0 + i * cell, y0 + rows * cell, "#ffffff", 1.5, opacity=0.18))
    for j in range(rows + 1):
        lines.append(line(x0, y0 + j * cell, x0 + cols * cell, y0 + j * cell, "#ffffff", 1.5, opacity=0.18))
    d.add(group(lines))


def tut0():
    """Lesson 0, a strip under the trackpad (its hand shows the taps): the planets must be
    stopped before they reach the far side, where they would be lost."""
    w, h = 640, 80
    d = Doc(w, h)
    _card(d, w, h)
    d.add(text(320, 55, "Tap again before the far side!", 40, CREAM))
    return d


def tut1():
    """Lesson 1: the pair stopped beside the block of its colour makes five or more, which clear."""
    w, h = 540, 540
    top = CLEAR_TOP["tut_1"]
    d = Doc(w, h)
    _card(d, w, h, top)
    d.add(text(270, top + 54, "Join 5 of a colour", 42, GOLD))
    # Four columns of the board and the rim on the right, where the pair circles.
    x0, y0, cell = 110, top + 80, 54
    _grid(d, x0, y0, 6, 3, cell)
    d.add(rect(x0 + 5 * cell, y0, cell, 3 * cell, "#f6b48e", opacity=0.12))
    parts = []
    for cx, cy in ((1, 0), (2, 0), (1, 1), (2, 1)):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 20, 0)
    for cy in (0, 1):
        parts += _mini_planet(d, x0 + cell * 5.5, y0 + cell * (cy + 0.5), 20, 0, opacity=0.35)
        parts += _mini_planet(d, x0 + cell * 3.5, y0 + cell * (cy + 0.5), 20, 0)
    parts += _mini_planet(d, x0 + cell * 0.5, y0 + cell * 2.5, 20, 3)
    parts += _mini_planet(d, x0 + cell * 4.5, y0 + cell * 2.5, 20, 1)
    d.add(group(parts))
    d.add(_arrow(x0 + cell * 5.15, y0 + cell * 1.0, x0 + cell * 4.05, y0 + cell * 1.0, "#ffffff", 6, 18))
    d.add(rect(x0 + cell * 0.92, y0 + cell * -0.08, cell * 3.16, cell * 2.16, stroke=GOLD, stroke_width=3,
               rx=16, opacity=0.9, stroke_dasharray="10 8"))
    d.add(poly(star_points(x0 + cell * 4.35, y0 + cell * 0.05, 20, 5, 4), "#fff3c4"))
    d.add(text(270, top + 330, "Stop the pair next to", 36, CREAM))
    d.add(text(270, top + 374, "its colour: 5 or more", 36, CREAM))
    d.add(text(270, top + 418, "clear and score!", 36, GOLD))
    return d


def tut2():
    """Lesson 2: a ring of planets lies next to the rim, so every launch is blocked at once and
    the planets stay on the rim, where they are lost."""
    w, h = 540, 540
    top = CLEAR_TOP["tut_2"]
    d = Doc(w, h)
    _card(d, w, h, top)
    d.add(text(270, top + 54, "The ring blocks them", 42, GOLD))
    # The board's bottom edge: a row of the inside, the ring, then the rim with the pair.
    x0, y0, cell = 108, top + 84, 58
    _grid(d, x0, y0, 6, 3, cell, rim=2)
    parts = []
    for i in range(6):
        parts += _mini_planet(d, x0 + cell * (i + 0.5), y0 + cell * 1.5, 18, i % 3)
    for i in (2, 3):
        parts += _mini_planet(d, x0 + cell * (i + 0.5), y0 + cell * 2.5, 21, 3, opacity=0.6)
    d.add(group(parts))
    # The launch that goes nowhere: up from the pair into a bar where the ring begins; the pair
    # stays on the rim and is lost.
    for i in (2, 3):
        cx = x0 + cell * (i + 0.5)
        d.add(_arrow(cx, y0 + cell * 2.92, cx, y0 + cell * 2.1, "#ffffff", 5, 15))
        d.add(line(cx - 20, y0 + cell * 2.02, cx + 20, y0 + cell * 2.02, RED, 7, stroke_linecap="round"))
        d.add(_cross(cx + 19, y0 + cell * 2.72, 7, RED, 4))
    d.add(_heart(x0 + cell * 6 + 34, y0 + cell * 2.5 + 6, 14, RED))
    d.add(text(x0 + cell * 6 + 34, y0 + cell * 2.5 - 16, "-1", 26, RED))
    d.add(text(270, top + 330, "Every launch stops at once", 34, CREAM))
    d.add(text(270, top + 372, "and the planets left on", 34, CREAM))
    d.add(text(270, top + 414, "the rim are lost. Tap twice.", 34, GOLD))
    return d


def tut3():
    """Lesson 3, to the right of the fast-forward button: one life only; hold the button to speed
    the flight up, then stop the planets with a tap on the pad in time."""
    w, h = 600, 288
    top = CLEAR_TOP["tut_3"]
    d = Doc(w, h)
    _card(d, w, h, top)
    d.add(_arrow(120, top + 117, 26, top + 117, GOLD, 10))
    d.add(_heart(178, top + 48, 17, RED))
    d.add(text(210, top + 60, "One life here!", 38, GOLD, anchor="start"))
    d.add(text(150, top + 112, "Hold this to speed up,", 34, CREAM, anchor="start"))
    d.add(text(150, top + 156, "then tap the pad to", 34, CREAM, anchor="start"))
    d.add(text(150, top + 200, "stop them in time.", 34, CREAM, anchor="start"))
    return d


def tut4():
    """Lesson 5: touch and hold to halt the flight, swipe to send the planets on towards the
    planets they should stop beside (towards empty space they would fly on to the rim); a swipe
    costs a gravity wave."""
    w, h = 540, 580
    top = CLEAR_TOP["tut_4"]
    d = Doc(w, h)
    _card(d, w, h, top)
    d.add(text(270, top + 54, "Swipe to steer", 42, GOLD))
    x0, y0, cell = 108, top + 76, 54
    _grid(d, x0, y0, 6, 2, cell)
    parts = []
    for cx in (0, 1):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * 0.5, 20, 2)
    for cx in (3, 4):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * 0.5, 20, 2, opacity=0.35)
    for cx, cy in ((5, 0), (5, 1)):
        parts += _mini_planet(d, x0 + cell * (cx + 0.5), y0 + cell * (cy + 0.5), 20, 2)
    d.add(group(parts))
    d.add(_arrow(x0 + cell * 2.05, y0 + cell * 0.5, x0 + cell * 2.95, y0 + cell * 0.5, "#9ff3ff", 7, 18))
    d.add(_finger(d, x0 + cell * 1.3, y0 + cell * 1.55, 0.55))
    d.add(_arrow(x0 + cell * 2.3, y0 + cell * 1.5, x0 + cell * 4.3, y0 + cell * 1.5, "#ffffff", 5, 16))
    d.add(text(270, top + 246, "Touch and hold: they halt.", 34, CREAM))
    d.add(text(270, top + 288, "Swipe towards planets:", 34, CREAM))
    d.add(text(270, top + 330, "they fly on up to them.", 34, CREAM))
    gw = hud.gravitywave()
    d.add(group(gw.body, transform="translate(96 %s) scale(0.85)" % f(top + 352)))
    d.defs.extend(gw.defs)
    d.add(text(160, top + 390, "costs a gravity wave", 34, GOLD, anchor="start"))
    d.add(text(270, top + 440, "Combos earn them back.", 30, CREAM, opacity=0.85))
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

