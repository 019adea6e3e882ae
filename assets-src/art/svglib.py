"""Small helpers for writing the game's pictures as SVG text.

Everything here is plain string building so the sources stay readable and the
output is byte-for-byte reproducible (no clocks, seeded random numbers only).
"""
import itertools
import math
import random

_docs = itertools.count()

# Planet colours, matching the board's colour table (trails, labels and bursts
# use the same values).
PLANET = ["#fb9696", "#9786ed", "#f3d282", "#78e7c8"]

# The game's warm palette.
INK = "#6a463c"  # dark warm brown of the score and banner text
CREAM = "#f7eadf"
PEACH = "#f6b48e"
CORAL = "#d9766f"
NIGHT = "#140e26"
NIGHT2 = "#241638"
GOLD = "#f3d282"
MINT = "#78e7c8"


def hex2rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def rgb2hex(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mixc(a, b, t):
    ra, ga, ba = hex2rgb(a)
    rb, gb, bb = hex2rgb(b)
    return rgb2hex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t)


def lighten(c, t):
    return mixc(c, "#ffffff", t)


def darken(c, t):
    return mixc(c, "#000000", t)


def f(v):
    """Number formatting that never changes between runs or platforms."""
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Doc:
    """One SVG picture: its pixel size, a view box, defs and a body."""

    def __init__(self, w, h, vw=None, vh=None):
        self.w, self.h = w, h
        self.vw, self.vh = (vw or w), (vh or h)
        self.defs = []
        self.body = []
        self._n = 0
        self._prefix = "p%d" % next(_docs)

    def uid(self, stem):
        # unique across pictures, so one picture's parts can be drawn into another
        self._n += 1
        return "%s%s_%d" % (stem, self._prefix, self._n)

    def add(self, *parts):
        self.body.extend(parts)
        return self

    def define(self, text):
        self.defs.append(text)

    # --- paint servers and filters ---------------------------------------
    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
        gid = self.uid("rg")
        fxy = ""
        if fx is not None:
            fxy = ' fx="%s" fy="%s"' % (f(fx), f(fy))
        u = ' gradientUnits="userSpaceOnUse"' if units else ""
        self.define('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
            gid, f(cx), f(cy), f(r), fxy, u, stops_xml(stops)))
        return "url(#%s)" % gid

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units=None):
        gid = self.uid("lg")
        u = ' gradientUnits="userSpaceOnUse"' if units else ""
        self.define('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
            gid, f(x1), f(y1), f(x2), f(y2), u, stops_xml(stops)))
        return "url(#%s)" % gid

    def blur(self, sd):
        fid = self.uid("bl")
        self.define('<filter id="%s" x="-100%%" y="-100%%" width="300%%" height="300%%">'
                    '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, f(sd)))
        return "url(#%s)" % fid

    def clip(self, shape):
        cid = self.uid("cp")
        self.define('<clipPath id="%s">%s</clipPath>' % (cid, shape))
        return "url(#%s)" % cid

    def text(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %s %s">'
                '<defs>%s</defs>%s</svg>\n' % (self.w, self.h, f(self.vw), f(self.vh),
                                              "".join(self.defs), "\n".join(self.body)))


def stops_xml(stops):
    out = []
    for s in stops:
        off, col = s[0], s[1]
        op = s[2] if len(s) > 2 else 1
        out.append('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(off), col, f(op)))
    return "".join(out)


def circle(cx, cy, r, fill="none", **kw):
    return "<circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"%s\"%s/>" % (f(cx), f(cy), f(r), fill, attrs(kw))


def ellipse(cx, cy, rx, ry, fill="none", **kw):
    return "<ellipse cx=\"%s\" cy=\"%s\" rx=\"%s\" ry=\"%s\" fill=\"%s\"%s/>" % (
        f(cx), f(cy), f(rx), f(ry), fill, attrs(kw))


def rect(x, y, w, h, fill="none", rx=0, **kw):
    return "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" rx=\"%s\" fill=\"%s\"%s/>" % (
        f(x), f(y), f(w), f(h), f(rx), fill, attrs(kw))


def path(d, fill="none", **kw):
    return "<path d=\"%s\" fill=\"%s\"%s/>" % (d, fill, attrs(kw))


def poly(points, fill="none", **kw):
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    return "<polygon points=\"%s\" fill=\"%s\"%s/>" % (pts, fill, attrs(kw))


def line(x1, y1, x2, y2, stroke, width, **kw):
    return "<line x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\" stroke=\"%s\" stroke-width=\"%s\"%s/>" % (
        f(x1), f(y1), f(x2), f(y2), stroke, f(width), attrs(kw))


def group(children, **kw):
    return "<g%s>%s</g>" % (attrs(kw), "".join(children))


def text(x, y, s, size, fill, family="Quicksand", weight="bold", anchor="middle", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" text-anchor="%s" '
            'fill="%s"%s>%s</text>' % (f(x), f(y), family, weight, f(size), anchor, fill, attrs(kw), s))


def attrs(kw):
    out = []
    for k, v in kw.items():
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = f(v)
        out.append(' %s="%s"' % (k, v))
    return "".join(out)


def star_points(cx, cy, r_out, r_in, n, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def blob_points(cx, cy, r, n, jitter, rng):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (1 + rng.uniform(-jitter, jitter))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def smooth_closed(pts):
    """Closed Catmull-Rom curve through the points, as an SVG path."""
    n = len(pts)
    d = ["M%s,%s" % (f(pts[0][0]), f(pts[0][1]))]
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append("C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1])))
    return "".join(d) + "Z"


def rng(seed):
    return random.Random(seed)
