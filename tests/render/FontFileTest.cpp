// Damaged font files: a font cut short or with tables pointing outside the file is refused with
// one log line before stb_truetype reads it, and the label falls back to the system font; kerning
// of an intact font is what stb_truetype itself reads.
#include "engine/Engine.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/FontFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace eng;

namespace {

// Damages copies of real font files byte by byte and checks how the font reader and the label
// atlas respond. The big-endian helpers find a table through the font's directory and overwrite
// its fields, and the result goes straight to FontFile or, for truncated files, through a
// temporary folder to FontAtlas. The fixture collects log lines so a refusal can be counted.
// Kerning is compared with stb_truetype on intact tables and must read as zero on broken ones.
const std::string kFont = "assets/fonts/gidole.otf";
const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> readFile(const std::string& path) {
    return FileUtils::getInstance()->getDataFromFile(path);
}

// The casts come before the shifts because a byte of 0x80 or more, promoted to int, would overflow
// when shifted by 24. Nothing checks the range, so at + 3 must lie inside the data.
uint32_t u32(const std::vector<uint8_t>& d, size_t at) {
    return (uint32_t)d[at] << 24 | (uint32_t)d[at + 1] << 16 | (uint32_t)d[at + 2] << 8 | d[at + 3];
}
void put16(std::vector<uint8_t>& d, size_t at, unsigned v) {
    d[at] = (uint8_t)(v >> 8);
    d[at + 1] = (uint8_t)v;
}
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    put16(d, at, v >> 16);
    put16(d, at + 2, v & 0xFFFF);
}
// Offset of a table's directory entry, or 0.
size_t entry(const std::vector<uint8_t>& d, const char* tag) {
    // The table count is at byte 4 and the 16-byte records start at byte 12, so 0 can't be
    // mistaken for a found entry.
    int n = d[4] << 8 | d[5];
    for (int i = 0; i < n; ++i)
        if (std::memcmp(&d[12 + i * 16], tag, 4) == 0) return 12 + (size_t)i * 16;
    return 0;
}
// A record holds the table's offset at byte 8 and its length at byte 12. The tag must exist: a
// missing one makes entry return 0, and bytes of the file header would be read as an offset.
size_t tableAt(const std::vector<uint8_t>& d, const char* tag) {
    return u32(d, entry(d, tag) + 8);
}

// Every call the labels make on an atlas: metrics, glyphs and kerning of each pair.
float layOut(FontAtlas* atlas, const char* text) {
    float x = 0;
    for (const char* p = text; *p; ++p) {
        x += atlas->glyph((uint8_t)*p).advance;
        if (p[1]) x += atlas->kerning((uint8_t)p[0], (uint8_t)p[1]);
    }
    return x + atlas->lineHeight();
}

class FontFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lumora-font-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setLogSink([this](LogLevel, const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this, so it is removed before the fixture is destroyed.
        setLogSink(nullptr);
        FontAtlas::purgeAll();
        std::filesystem::remove_all(dir);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (long)bytes.size());
        return path;
    }
    std::string dir;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(FontFiles, AFontCutShortFallsBackWithOneLogLine) {
    const auto whole = readFile(kFont);
    ASSERT_GT(whole.size(), 1000u);
    for (int percent : {1, 10, 25, 50, 75, 90, 99}) {
        SCOPED_TRACE(percent);
        logged.clear();
        // The size check above keeps even the 1 percent cut non-empty: 1001 bytes would still
        // leave 10.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + (long)(whole.size() * percent / 100));
        const std::string path = write("cut" + std::to_string(percent) + ".otf", cut);
        bool fallback = false;
        FontAtlas* atlas = FontAtlas::get(path, 20, 1, &fallback);
        EXPECT_TRUE(fallback);
        ASSERT_NE(atlas, nullptr);
        EXPECT_GT(layOut(atlas, "AVATAR Wave 0123"), 40);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(path), std::string::npos);
        FontAtlas::get(path, 20, 1, &fallback); // refused once, not logged again
        EXPECT_EQ(logged.size(), 1u);
    }
    // Uses the half-length file that the loop wrote, this time through a label.
    Label* label = Label::createWithTTF("Score", dir + "/cut50.otf", 20);
    EXPECT_TRUE(label->isUsingFallbackFont());
    EXPECT_GT(label->getContentSize().width, 20);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(FontFiles, DamagedTablesAreRefusedWithTheReason) {
    const auto good = readFile(kFont);
    FontFile file;
    std::string why;
    ASSERT_TRUE(file.open(good.data(), good.size(), why)) << why;

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture; each finds its table from the
        // bytes it is given.
        void (*damage)(std::vector<uint8_t>&);
        const char* reason;
    };
    // Each case breaks one rule. For instance, a length equal to the file size runs past the end
    // at any non-zero offset, and 0xFFFF in the short glyph index means byte 131070 of glyf.
    const Case cases[] = {
        {"table past the end", [](auto& d) { put32(d, entry(d, "GPOS") + 12, (uint32_t)d.size()); },
         "outside the file"},
        {"head too short", [](auto& d) { put32(d, entry(d, "head") + 12, 40); }, "required table"},
        {"no cmap", [](auto& d) { std::memcpy(&d[entry(d, "cmap")], "xxxx", 4); }, "required table"},
        {"no horizontal metrics", [](auto& d) { put16(d, tableAt(d, "hhea") + 34, 0); }, "metrics count"},
        {"more glyphs than metrics", [](auto& d) { put16(d, tableAt(d, "maxp") + 4, 0xFFFF); }, "metrics"},
        {"glyph past glyf",
         [](auto& d) {
             // gidole uses the short glyph index: offsets in words.
             put16(d, tableAt(d, "loca") + 2 * 40, 0xFFFF);
         },
         "outside the glyf"},
        {"character map past its table",
         [](auto& d) {
             // Encoding records are 8 bytes each and start at cmap + 4, with the offset in their
             // second half, hence cmap + 8 + i * 8. All of them are broken, so it doesn't matter
             // which one the reader picks.
             const size_t cmap = tableAt(d, "cmap");
             for (int i = 0; i < (d[cmap + 2] << 8 | d[cmap + 3]); ++i)
                 put32(d, cmap + 8 + i * 8, 0x00FFFFFF);
         },
         "Unicode character map"},
        {"zero units per em", [](auto& d) { put16(d, tableAt(d, "head") + 18, 0); }, "units per em"},
        {"CFF outlines", [](auto& d) { std::memcpy(&d[0], "OTTO", 4); }, "CFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's damage from causing the next refusal.
        auto bad = good;
        c.damage(bad);
        EXPECT_FALSE(file.open(bad.data(), bad.size(), why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }

    // A glyph that contains itself would send stb_truetype into endless recursion.
    auto bad = good;
    const size_t loca = tableAt(bad, "loca"), glyf = tableAt(bad, "glyf");
    size_t g = 0;
    // Two equal neighbouring offsets mean an empty glyph, which has no header to overwrite.
    while ((bad[loca + g * 2] << 8 | bad[loca + g * 2 + 1]) ==
           (bad[loca + g * 2 + 2] << 8 | bad[loca + g * 2 + 3]))
        ++g; // the first glyph with an outline
    // Short index entries count 2-byte words, so an entry of 50 means byte 100 of glyf.
    const size_t at = glyf + (size_t)(bad[loca + g * 2] << 8 | bad[loca + g * 2 + 1]) * 2;
    // Read as a signed contour count, 0xFFFF is -1, which marks a composite. The glyph header
    // takes 10 bytes, so the component's flags follow at 10 and its glyph number at 12.
    put16(bad, at, 0xFFFF);      // composite
    put16(bad, at + 10, 0x0003); // word arguments, xy offsets, no more components
    put16(bad, at + 12, (unsigned)g);
    EXPECT_FALSE(file.open(bad.data(), bad.size(), why));
    EXPECT_NE(why.find("itself"), std::string::npos) << why;
}

// Our bounded kerning reads give what stb_truetype's unbounded ones give on intact fonts, for
// both a GPOS-kerned font and a font with only a kern table.
TEST_F(FontFiles, KerningOfIntactFontsMatchesStbTruetype) {
    for (const std::string& path : {kFont, std::string("assets/fonts/GOGOIA.otf"),
                                    std::string("assets/fonts/norwester.otf"), std::string(kSystemFont)}) {
        SCOPED_TRACE(path);
        auto bytes = readFile(path);
        // A font that reads as empty is skipped rather than failed.
        if (bytes.empty()) continue;
        // The intact pass must come first because the second edits bytes in place, hiding GPOS so
        // that both readers turn to the kern table.
        for (bool dropGpos : {false, true}) {
            if (dropGpos) {
                if (!entry(bytes, "kern")) continue;
                std::memcpy(&bytes[entry(bytes, "GPOS")], "xxxx", 4);
            }
            FontFile file;
            std::string why;
            ASSERT_TRUE(file.open(bytes.data(), bytes.size(), why)) << why;
            stbtt_fontinfo info;
            // stb_truetype keeps a pointer to the bytes, so they must outlive info and stay
            // unchanged while it is used.
            ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), file.fontStart()));
            int kerned = 0;
            for (int a = 32; a < 127; ++a)
                for (int b = 32; b < 127; ++b) {
                    int ga = stbtt_FindGlyphIndex(&info, a), gb = stbtt_FindGlyphIndex(&info, b);
                    int ours = file.kerning(ga, gb);
                    ASSERT_EQ(ours, stbtt_GetGlyphKernAdvance(&info, ga, gb)) << a << " " << b;
                    kerned += ours != 0;
                }
            EXPECT_GT(kerned, 10); // the comparison saw real kerning pairs
        }
    }
}

TEST_F(FontFiles, KerningTablesPointingOutsideReadAsNoKerning) {
    auto bytes = readFile(kFont);
    const size_t gpos = tableAt(bytes, "GPOS");
    // Every subtable of every lookup points far past the table.
    const size_t list = gpos + (bytes[gpos + 8] << 8 | bytes[gpos + 9]);
    const int lookups = bytes[list] << 8 | bytes[list + 1];
    for (int i = 0; i < lookups; ++i) {
        // Lookup offsets count from the lookup list, and subtable offsets from their own lookup:
        // the count sits at byte 4 and the offsets start at byte 6.
        const size_t lookup = list + (bytes[list + 2 + i * 2] << 8 | bytes[list + 3 + i * 2]);
        const int subs = bytes[lookup + 4] << 8 | bytes[lookup + 5];
        for (int s = 0; s < subs; ++s)
            put16(bytes, lookup + 6 + s * 2, 0xFFF0);
    }
    FontFile file;
    std::string why;
    // The table directory is untouched, so the file still opens; the bad offsets must be caught
    // when kerning is read.
    ASSERT_TRUE(file.open(bytes.data(), bytes.size(), why)) << why;
    // These are glyph numbers, not characters. Stepping b by 7 gives 29 values, so 199 × 29 = 5771
    // pairs are tried.
    for (int a = 1; a < 200; ++a)
        for (int b = 1; b < 200; b += 7)
            ASSERT_EQ(file.kerning(a, b), 0);
}
