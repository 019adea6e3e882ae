/*
 * Vets a TrueType file held in memory before stb_truetype reads it, and looks up pair kerning with
 * bounded reads of its own. open() goes from the table directory to the required tables, the
 * character map and the outline of each glyph, and stops at the first reason to refuse the font.
 * The fields are filled in after the last check, so a refused font leaves the object empty.
 * kerning() then reads the GPOS or kern span that open() kept; both point into the caller's bytes,
 * which must outlive the object.
 */
#include "engine/render/FontFile.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace eng {

namespace {

using Span = FontFile::Span;

// Bounded big-endian reads: out of range reads give 0 and clear `ok`, so a chain of reads can be
// checked once at its end.
struct Reader {
    Span s;
    mutable bool ok = true;
    // Subtracts instead of adding, because off + len could wrap for a huge offset and seem to fit.
    bool has(size_t off, size_t len) const { return off <= s.n && len <= s.n - off; }
    uint8_t u8(size_t off) const {
        if (!has(off, 1)) return fail();
        return s.p[off];
    }
    uint16_t u16(size_t off) const {
        if (!has(off, 2)) return fail();
        return (uint16_t)(s.p[off] << 8 | s.p[off + 1]);
    }
    int16_t s16(size_t off) const { return (int16_t)u16(off); }
    uint32_t u32(size_t off) const {
        if (!has(off, 4)) return fail();
        return (uint32_t)s.p[off] << 24 | (uint32_t)s.p[off + 1] << 16 | (uint32_t)s.p[off + 2] << 8 |
               s.p[off + 3];
    }
    // The bytes from `off` to the end (empty when `off` is outside).
    Span from(size_t off) const {
        if (off > s.n) return {s.p, 0};
        return {s.p + off, s.n - off};
    }
    uint8_t fail() const {
        ok = false;
        return 0;
    }
};

// Glyph outlines nest at most this deep, and one glyph yields at most this many outline points;
// real fonts stay far below both, and stb_truetype recurses and allocates per level.
constexpr int kMaxComponentDepth = 8;
constexpr double kMaxGlyphPoints = 1 << 16;
// Outline coordinates are 16-bit in stb_truetype; a component transform must keep them so.
constexpr double kMaxCoordinate = 32000;

// Visiting marks the glyphs on the current path, which is how a cycle shows.
struct GlyphInfo {
    enum State : uint8_t { Unvisited, Visiting, Done } state = Unvisited;
    double points = 0; // outline points stb_truetype will produce
    double extent = 0; // largest |coordinate|
};

// Walks glyphs depth first, parsing each outline once and reusing its result from _info wherever a
// composite names it again.
class GlyphChecker {
public:
    GlyphChecker(Reader glyf, Reader loca, bool longLoca, int numGlyphs)
        : _glyf(glyf), _loca(loca), _long(longLoca), _info((size_t)numGlyphs) {}

    const char* checkAll() {
        for (size_t g = 0; g < _info.size(); ++g)
            if (const char* why = check((int)g, 0)) return why;
        return nullptr;
    }

private:
    // Entry g + 1 of loca is the end of glyph g. The short format stores half the offset: 50 means
    // byte 100.
    bool range(int g, size_t& start, size_t& end) const {
        if (_long) {
            start = _loca.u32((size_t)g * 4);
            end = _loca.u32((size_t)g * 4 + 4);
        } else {
            start = (size_t)_loca.u16((size_t)g * 2) * 2;
            end = (size_t)_loca.u16((size_t)g * 2 + 2) * 2;
        }
        return _loca.ok && start <= end && end <= _glyf.s.n;
    }

    const char* check(int g, int depth) {
        GlyphInfo& info = _info[(size_t)g];
        if (info.state == GlyphInfo::Done) return nullptr;
        // Must come before the recursion: with glyph 5 using 9 and 9 using 5, the second check(5)
        // stops here instead of descending without end.
        if (info.state == GlyphInfo::Visiting) return "a glyph contains itself";
        if (depth > kMaxComponentDepth) return "glyph components nest too deep";
        size_t start = 0, end = 0;
        if (!range(g, start, end)) return "a glyph lies outside the glyf table";
        info.state = GlyphInfo::Visiting;
        const char* why = nullptr;
        // An empty range, like a contour count of 0, is a glyph with no ink such as a space;
        // points and extent stay 0.
        if (start < end) {
            Reader r{{_glyf.s.p + start, end - start}};
            if (!r.has(0, 10))
                why = "a glyph header is cut short";
            else if (r.s16(0) > 0)
                why = simple(r, info);
            else if (r.s16(0) < 0)
                why = composite(r, info, depth);
        }
        _info[(size_t)g].state = GlyphInfo::Done;
        return why;
    }

    // Mirrors the reads of stb_truetype's outline loader, each one checked.
    static const char* simple(const Reader& r, GlyphInfo& info) {
        const int contours = r.s16(0);
        int last = -1;
        for (int c = 0; c < contours; ++c) {
            // End points must rise strictly, so each contour has a point and the last end gives
            // the count: ends 3 and 7 mean points 0-3 and 4-7, and n is 8.
            int endPt = r.u16(10 + (size_t)c * 2);
            if (endPt <= last) return "glyph contours out of order";
            last = endPt;
        }
        const size_t ins = r.u16(10 + (size_t)contours * 2);
        if (!r.ok) return "a glyph outline is cut short";
        const int n = last + 1;
        // Skips the 10-byte header, the end points, the 2-byte instruction length and the
        // instructions: 2 contours and 5 instruction bytes give 10 + 4 + 2 + 5 = 21.
        size_t pos = 12 + (size_t)contours * 2 + ins;
        std::vector<uint8_t> flags((size_t)n);
        uint8_t flag = 0, repeat = 0;
        for (int i = 0; i < n; ++i) {
            // A flag with bit 8 is followed by a repeat count: the bytes 9, 3 describe four
            // points. Reads past the end give 0 and are caught by the ok test after the
            // coordinates.
            if (repeat == 0) {
                flag = r.u8(pos++);
                if (flag & 8) repeat = r.u8(pos++);
            } else {
                --repeat;
            }
            flags[(size_t)i] = flag;
        }
        // A contour that starts off the curve takes its next point as well; the last contour
        // must have one.
        const int lastStart = contours > 1 ? r.u16(10 + (size_t)(contours - 2) * 2) + 1 : 0;
        // With contours ending at 3 and 4, lastStart is 4 and n is 5, so the last contour is one
        // point, which must have bit 1 (on the curve). In an earlier contour the next index still
        // lies inside the array.
        if (lastStart == n - 1 && !(flags[(size_t)lastStart] & 1)) return "a one-point contour off the curve";
        double extent = 0;
        for (int axis = 0; axis < 2; ++axis) {
            // All x deltas come before the y deltas, so pos runs on through both passes. sameBit
            // is the sign of a one-byte delta; without shortBit it means no change and no bytes.
            // For x and the byte 40, flags 18 give +40 and flags 2 give -40.
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int32_t v = 0;
            for (int i = 0; i < n; ++i) {
                const uint8_t f = flags[(size_t)i];
                if (f & shortBit) {
                    int d = r.u8(pos++);
                    v += (f & sameBit) ? d : -d;
                } else if (!(f & sameBit)) {
                    v += r.s16(pos);
                    pos += 2;
                }
                // Measured after the cut to 16 bits, as stb_truetype holds it: a running sum of
                // 40000 counts as 25536.
                extent = std::max(extent, std::fabs((double)(int16_t)v));
            }
        }
        if (!r.ok) return "a glyph outline is cut short";
        info.points = n + 2.0 * contours;
        info.extent = extent;
        return nullptr;
    }

    // Checks each child before folding its points and extent into this glyph's. A record moves pos
    // on by at least 6 bytes, so even with the more bit set throughout, r runs out and the loop
    // ends.
    const char* composite(const Reader& r, GlyphInfo& info, int depth) {
        size_t pos = 10;
        double points = 0, extent = 0;
        for (bool more = true; more;) {
            const uint16_t flags = r.u16(pos), child = r.u16(pos + 2);
            pos += 4;
            if (!r.ok) return "a glyph component is cut short";
            if (!(flags & 2)) return "glyph components placed by point numbers";
            double e = 0, f = 0, a = 1, b = 0, c = 0, d = 1;
            if (flags & 1) {
                e = r.s16(pos);
                f = r.s16(pos + 2);
                pos += 4;
            } else {
                e = (int8_t)r.u8(pos);
                f = (int8_t)r.u8(pos + 1);
                pos += 2;
            }
            if (flags & 8) {
                a = d = r.s16(pos) / 16384.0;
                pos += 2;
            } else if (flags & 0x40) {
                a = r.s16(pos) / 16384.0;
                d = r.s16(pos + 2) / 16384.0;
                pos += 4;
            } else if (flags & 0x80) {
                a = r.s16(pos) / 16384.0;
                b = r.s16(pos + 2) / 16384.0;
                c = r.s16(pos + 4) / 16384.0;
                d = r.s16(pos + 6) / 16384.0;
                pos += 8;
            }
            if (!r.ok) return "a glyph component is cut short";
            // Taken before the continue below; otherwise a skipped last component would leave more
            // true and the loop would read past the records.
            more = flags & 0x20;
            // stb_truetype skips a component whose glyph does not exist.
            if (child >= _info.size()) continue;
            if (const char* why = check(child, depth + 1)) return why;
            const GlyphInfo& sub = _info[child];
            // stb_truetype multiplies the whole transformed point, offset included, by m or n, so
            // the bound does too. Scale 1.5, child extent 1000 and offset 100 give 1.5 * (1500 +
            // 100) = 2400.
            const double m = std::sqrt(a * a + b * b), n = std::sqrt(c * c + d * d);
            const double x = m * ((std::fabs(a) + std::fabs(c)) * sub.extent + std::fabs(e));
            const double y = n * ((std::fabs(b) + std::fabs(d)) * sub.extent + std::fabs(f));
            extent = std::max(extent, std::max(x, y));
            // A child counts each time it is used, though it is parsed once: ten uses of a
            // 500-point glyph add 5000.
            points += sub.points;
            if (extent > kMaxCoordinate) return "a glyph component is scaled out of range";
            if (points > kMaxGlyphPoints) return "a glyph has too many points";
        }
        info.points = points;
        info.extent = extent;
        return nullptr;
    }

    Reader _glyf, _loca;
    bool _long;
    std::vector<GlyphInfo> _info;
};

// The subtable stb_truetype maps characters with (the last Unicode one listed), checked for every
// read its lookup can make.
const char* checkCharacterMap(const Reader& cmap) {
    const int tables = cmap.u16(2);
    size_t chosen = 0;
    for (int i = 0; i < tables; ++i) {
        const size_t rec = 4 + (size_t)i * 8;
        const uint16_t platform = cmap.u16(rec), encoding = cmap.u16(rec + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap.u32(rec + 4);
    }
    if (!cmap.ok) return "the character map is cut short";
    if (chosen == 0 || chosen >= cmap.s.n) return "no Unicode character map";
    const Reader sub{cmap.from(chosen)};
    const uint16_t format = sub.u16(0);
    if (format == 0) {
        if (!sub.has(0, std::max<size_t>(6, sub.u16(2)))) return "the character map is cut short";
    } else if (format == 6) {
        if (!sub.has(0, 10 + (size_t)sub.u16(8) * 2)) return "the character map is cut short";
    } else if (format == 4) {
        const size_t segs = sub.u16(6) / 2;
        // Range and shift are stored doubled, like the segment count. For 39 segments, range 32,
        // selector 5 and shift 7 pass. Testing selector > 15 first keeps the bit shift defined.
        const size_t range = sub.u16(8) / 2, selector = sub.u16(10), shift = sub.u16(12) / 2;
        // stb_truetype's search trusts these three; they must be what the segment count implies.
        if (segs == 0 || selector > 15 || range != (size_t)1 << selector || range > segs ||
            shift != segs - range)
            return "the character map's search header is wrong";
        if (!sub.has(0, 16 + segs * 8)) return "the character map is cut short";
        for (size_t i = 0; i < segs; ++i) {
            const uint16_t last = sub.u16(14 + i * 2), first = sub.u16(16 + segs * 2 + i * 2);
            const size_t rangeAt = 16 + segs * 6 + i * 2, offset = sub.u16(rangeAt);
            // The offset counts from its own position in the table. The segment's last character
            // reaches farthest, so it alone is tested: rangeAt 30, offset 4 and characters 65 to
            // 90 read up to bytes 84 and 85.
            if (offset != 0 && first <= last && !sub.has(rangeAt + offset + (size_t)(last - first) * 2, 2))
                return "the character map points outside its table";
        }
    } else if (format == 12 || format == 13) {
        // Widened to 64 bits, since a 32-bit count times 12 could wrap to a small length.
        if (!sub.has(0, 16 + (uint64_t)sub.u32(12) * 12)) return "the character map is cut short";
    } else {
        return "unsupported character map format";
    }
    return sub.ok ? nullptr : "the character map is cut short";
}

} // namespace

bool FontFile::open(const uint8_t* data, size_t size, std::string& why) {
    *this = FontFile();
    const Reader file{{data, size}};
    auto fail = [&](const char* reason) {
        why = reason;
        return false;
    };
    if (!data || size < 12) return fail("too short for a font");
    size_t start = 0;
    if (file.u32(0) == 0x74746366) { // 'ttcf': the first font of a collection
        const uint32_t version = file.u32(4);
        if ((version != 0x00010000 && version != 0x00020000) || file.u32(8) == 0)
            return fail("an empty font collection");
        // Moves the directory only: table offsets in a collection still count from the start of
        // the file.
        start = file.u32(12);
    }
    const uint32_t magic = file.u32(start);
    if (!file.ok) return fail("too short for a font");
    if (magic == 0x4F54544F) return fail("CFF outlines are not supported"); // 'OTTO'
    if (magic != 0x00010000 && magic != 0x31000000 && magic != 0x74727565) return fail("not a TrueType font");

    const int tables = file.u16(start + 4);
    if (!file.has(start + 12, (size_t)tables * 16)) return fail("the table directory is cut short");
    auto table = [&](const char* tag, size_t minLength, Span& out) {
        for (int i = 0; i < tables; ++i) {
            const size_t rec = start + 12 + (size_t)i * 16;
            if (std::memcmp(data + rec, tag, 4) == 0) {
                // stb_truetype takes the first entry of a tag and reads offset 0 as "missing".
                const size_t offset = file.u32(rec + 8), length = file.u32(rec + 12);
                if (offset == 0 || length < minLength) return false;
                out = {data + offset, length};
                return true;
            }
        }
        return false;
    };
    // Must run before the first table() call, which builds its spans without a bounds check.
    for (int i = 0; i < tables; ++i) {
        const size_t rec = start + 12 + (size_t)i * 16;
        if (!file.has(file.u32(rec + 8), file.u32(rec + 12))) return fail("a table lies outside the file");
    }
    Span cmap, head, hhea, hmtx, maxp, loca, glyf;
    if (!table("glyf", 0, glyf) && table("CFF ", 0, glyf)) return fail("CFF outlines are not supported");
    if (!table("cmap", 4, cmap) || !table("head", 54, head) || !table("hhea", 36, hhea) ||
        !table("hmtx", 0, hmtx) || !table("maxp", 6, maxp) || !table("loca", 0, loca) ||
        !table("glyf", 0, glyf))
        return fail("a required table is missing or too short");

    const Reader h{head}, hh{hhea}, mx{maxp};
    const int unitsPerEm = h.u16(18), locaFormat = h.s16(50);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return fail("units per em out of range");
    if (locaFormat != 0 && locaFormat != 1) return fail("unknown glyph index format");
    const int glyphs = mx.u16(4), longMetrics = hh.u16(34);
    if (glyphs == 0) return fail("no glyphs");
    // Glyphs beyond the long entries share the last long advance, so at least one must exist.
    if (longMetrics == 0 || longMetrics > glyphs) return fail("the horizontal metrics count is wrong");
    if (hmtx.n < (size_t)longMetrics * 4 + (size_t)(glyphs - longMetrics) * 2)
        return fail("the horizontal metrics are cut short");
    if (loca.n < (size_t)(glyphs + 1) * (locaFormat ? 4 : 2)) return fail("the glyph index is cut short");
    if (const char* reason = checkCharacterMap(Reader{cmap})) return fail(reason);
    GlyphChecker outlines(Reader{glyf}, Reader{loca}, locaFormat == 1, glyphs);
    if (const char* reason = outlines.checkAll()) return fail(reason);

    _file = {data, size};
    _start = start;
    _numGlyphs = glyphs;
    // Both are optional, so the results are ignored: a missing table leaves p null, which
    // kerning() tests. Their contents are not checked here; the lookups bound their own reads.
    table("GPOS", 0, _gpos);
    table("kern", 0, _kern);
    return true;
}

// Gives font units for the caller to scale. When GPOS exists the kern table is not consulted, even
// if GPOS has nothing for the pair.
int FontFile::kerning(int glyph1, int glyph2) const {
    if (_gpos.p) return gposKerning(glyph1, glyph2);
    if (_kern.p) return kernKerning(glyph1, glyph2);
    return 0;
}

namespace {

// Index of a glyph in a coverage table, or -1.
int coverageIndex(const Reader& t, size_t at, int glyph) {
    // Binary search of a sorted list. A read out of range clears t.ok and ends the loop, so the
    // caller must test t.ok before it uses the index.
    const uint16_t format = t.u16(at), count = t.u16(at + 2);
    int l = 0, r = count - 1;
    while (l <= r && t.ok) {
        const int m = (l + r) >> 1;
        if (format == 1) {
            const int id = t.u16(at + 4 + (size_t)m * 2);
            if (glyph < id)
                r = m - 1;
            else if (glyph > id)
                l = m + 1;
            else
                return m;
        } else if (format == 2) {
            // A range holds first, last and the index of first: 40 to 50 starting at index 7 puts
            // glyph 43 at 10.
            const size_t rec = at + 4 + (size_t)m * 6;
            const int first = t.u16(rec), last = t.u16(rec + 2);
            if (glyph < first)
                r = m - 1;
            else if (glyph > last)
                l = m + 1;
            else
                return t.u16(rec + 4) + glyph - first;
        } else {
            return -1;
        }
    }
    return -1;
}

// Class of a glyph in a class definition table: 0 when unlisted, -1 for an unknown format.
int glyphClass(const Reader& t, size_t at, int glyph) {
    // Class 0 is a normal row or column of the pair matrix, so an unlisted glyph can still kern.
    const uint16_t format = t.u16(at);
    if (format == 1) {
        const int first = t.u16(at + 2), count = t.u16(at + 4);
        if (glyph >= first && glyph < first + count) return t.u16(at + 6 + (size_t)(glyph - first) * 2);
        return 0;
    }
    if (format != 2) return -1;
    int l = 0, r = t.u16(at + 2) - 1;
    while (l <= r && t.ok) {
        const int m = (l + r) >> 1;
        const size_t rec = at + 4 + (size_t)m * 6;
        const int first = t.u16(rec), last = t.u16(rec + 2);
        if (glyph < first)
            r = m - 1;
        else if (glyph > last)
            l = m + 1;
        else
            return t.u16(rec + 4);
    }
    return 0;
}

} // namespace

// Pair adjustment lookups with an x advance only, the ones stb_truetype applies, in its order.
int FontFile::gposKerning(int glyph1, int glyph2) const {
    const Reader t{_gpos};
    if (t.u16(0) != 1 || t.u16(2) != 0) return 0;
    const size_t list = t.u16(8);
    const int lookups = t.u16(list);
    for (int i = 0; i < lookups && t.ok; ++i) {
        const size_t lookup = list + t.u16(list + 2 + (size_t)i * 2);
        if (t.u16(lookup) != 2) continue;
        const int subtables = t.u16(lookup + 4);
        for (int s = 0; s < subtables && t.ok; ++s) {
            const size_t sub = lookup + t.u16(lookup + 6 + (size_t)s * 2);
            const uint16_t format = t.u16(sub);
            const int cov = coverageIndex(t, sub + t.u16(sub + 2), glyph1);
            if (!t.ok) return 0;
            if (cov == -1) continue;
            // Value format 4 then 0 means one 16-bit advance for the first glyph and nothing for
            // the second; the 4-byte pair records and 2-byte matrix cells below depend on that.
            if (t.u16(sub + 4) != 4 || t.u16(sub + 6) != 0 || (format != 1 && format != 2)) return 0;
            if (format == 1) {
                if (cov >= t.u16(sub + 8)) return 0;
                const size_t set = sub + t.u16(sub + 10 + (size_t)cov * 2);
                int l = 0, r = t.u16(set) - 1;
                while (l <= r && t.ok) {
                    const int m = (l + r) >> 1;
                    const int second = t.u16(set + 2 + (size_t)m * 4);
                    if (glyph2 < second)
                        r = m - 1;
                    else if (glyph2 > second)
                        l = m + 1;
                    else
                        return t.ok ? t.s16(set + 4 + (size_t)m * 4) : 0;
                }
                if (!t.ok) return 0;
                // An unlisted pair may be in a later subtable. A format 2 matrix has a cell for
                // each class pair, so it ends the search instead.
                continue;
            }
            const int c1 = glyphClass(t, sub + t.u16(sub + 8), glyph1);
            const int c2 = glyphClass(t, sub + t.u16(sub + 10), glyph2);
            const int count1 = t.u16(sub + 12), count2 = t.u16(sub + 14);
            if (c1 < 0 || c1 >= count1 || c2 < 0 || c2 >= count2) return 0;
            // Row c1, column c2: with c1 2, c2 3 and count2 5 the cell is 13, at offset 16 + 26 =
            // 42.
            const int16_t advance = t.s16(sub + 16 + ((size_t)c1 * count2 + (size_t)c2) * 2);
            return t.ok ? advance : 0;
        }
    }
    return 0;
}

// The first subtable of the kern table, when it is horizontal format 0.
int FontFile::kernKerning(int glyph1, int glyph2) const {
    const Reader t{_kern};
    // The coverage word must be exactly 1: format 0 in the high byte, and only the horizontal bit
    // below it.
    if (t.u16(2) < 1 || t.u16(8) != 1) return 0;
    // Pairs are sorted by left and right glyph as one number, so 3 and 5 search for 0x00030005.
    // Both indices must fit in 16 bits.
    const uint32_t needle = (uint32_t)glyph1 << 16 | (uint32_t)glyph2;
    int l = 0, r = t.u16(10) - 1;
    while (l <= r && t.ok) {
        const int m = (l + r) >> 1;
        const uint32_t straw = t.u32(18 + (size_t)m * 6);
        if (needle < straw)
            r = m - 1;
        else if (needle > straw)
            l = m + 1;
        else
            return t.ok ? t.s16(22 + (size_t)m * 6) : 0;
    }
    return 0;
}

} // namespace eng
