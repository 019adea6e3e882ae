"""The application icon: the title's ringed lavender planet on a plate of the game's sky."""
from svglib import PLANET, INK, Doc, circle, ellipse, rect, path, poly, group, star_points, darken, f

# Pixel sizes of the rendered icon (the desktop's usual ones); the SVG itself is installed as the
# scalable icon.
SIZES = (48, 64, 128, 256)
# The web page's icons (its manifest): the same icon at 192 and 512 px, and a maskable one at 512.
WEB_SIZES = (192, 512)


def app_icon(maskable=False):
    """The icon on its rounded plate; `maskable`: the sky fills the whole square and the picture
    shrinks into the middle four fifths, the part a phone's launcher keeps whatever shape it cuts."""
    s = 256
    d = Doc(s, s)
    # The plate: the warm glow of the nearby star at the top, the violet night below.
    sky = d.linear([(0, "#ffe4c2"), (0.18, "#f9c3a0"), (0.38, "#e48f86"), (0.6, "#8e4a6e"),
                    (0.82, "#3f2452"), (1, "#1b1233")], 0, 0, 0, 1)
    if maskable:
        d.add(rect(0, 0, s, s, sky))
        d.add(ellipse(70, 200, 90, 46, "#5a4ad0", opacity=0.35, filter=d.blur(18)))
    else:
        d.add(rect(8, 8, s - 16, s - 16, sky, rx=56))
        plate = d.clip(rect(8, 8, s - 16, s - 16, "#000000", rx=56))
        d.add(group([ellipse(70, 200, 90, 46, "#5a4ad0", opacity=0.35, filter=d.blur(18))], clip_path=plate))
        d.add(rect(10, 10, s - 20, s - 20, stroke=INK, stroke_width=4, rx=54))
    picture = d.body
    d.body = []
    stars = []
    for x, y, r in ((52, 58, 12), (206, 44, 9), (214, 206, 10), (40, 198, 7)):
        stars.append(poly(star_points(x, y, r, r * 0.24, 4), "#fff6ea", stroke=INK, stroke_width=2,
                          stroke_linejoin="round"))
    d.add(group(stars))
    # The planet of the logo's O, larger: ring behind, body, highlight, ring in front.
    cx, cy, r = 128, 130, 58
    rx, ry = 96, 25
    ring_back = "M%s,%s A%d,%d 0 0 1 %s,%s" % (f(cx - rx), f(cy), rx, ry, f(cx + rx), f(cy))
    ring_front = "M%s,%s A%d,%d 0 0 0 %s,%s" % (f(cx - rx), f(cy), rx, ry, f(cx + rx), f(cy))
    rot = "rotate(-16 %s %s)" % (f(cx), f(cy))
    d.add(path(ring_back, stroke=INK, stroke_width=22, transform=rot))
    d.add(path(ring_back, stroke="#fff0e0", stroke_width=10, transform=rot))
    body = d.radial([(0, "#e4dcff"), (0.55, PLANET[1]), (1, darken(PLANET[1], 0.35))], cx=0.36, cy=0.3, r=0.8)
    d.add(circle(cx, cy, r + 6, INK))
    d.add(circle(cx, cy, r, body))
    d.add(ellipse(cx - 19, cy - 23, 16, 9, "#ffffff", opacity=0.45,
                  transform="rotate(-30 %s %s)" % (f(cx - 19), f(cy - 23))))
    d.add(path(ring_front, stroke=INK, stroke_width=22, stroke_linecap="round", transform=rot))
    d.add(path(ring_front, stroke="#fff0e0", stroke_width=10, stroke_linecap="round", transform=rot))
    if maskable:
        # The ring spans 214 of the 256 units; scaled by 0.8 about the middle it stays inside the
        # safe circle (radius 0.4 of the side).
        d.body = picture + [group(d.body, transform="translate(128 128) scale(0.8) translate(-128 -128)")]
    else:
        d.body = picture + d.body
    return d
