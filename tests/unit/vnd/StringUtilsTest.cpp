/*
 * Checks the in-place trimming functions and the text replacement against tables of inputs and
 * expected results.
 */
#include "vnd/StringUtils.h"

#include <gtest/gtest.h>

namespace {

// One input with the result expected from ltrim, rtrim and trim, in that order.
struct TrimCase {
    std::string input, left, right, both;
};

TEST(StringUtils, TrimDropsInvisibleBytesAtTheEnds) {
    // Invisible covers more than blanks: in the fourth row the byte 7f and both UTF-8 bytes of an
    // accented letter (c3 a9) go as well, so non-ASCII letters at the ends are lost.
    const TrimCase cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {" \t a b \r", "a b \r", " \t a b", "a b"},
        {"\x7f\xc3\xa9x\xc3\xa9", "x\xc3\xa9", "\x7f\xc3\xa9x", "x"},
        {"abc", "abc", "abc", "abc"},
    };
    for (const auto& c : cases) {
        // The trims change their argument, so each one needs its own copy.
        std::string l = c.input, r = c.input, b = c.input;
        EXPECT_EQ(vnd::ltrim(l), c.left) << c.input;
        EXPECT_EQ(vnd::rtrim(r), c.right) << c.input;
        EXPECT_EQ(vnd::trim(b), c.both) << c.input;
    }
}

TEST(StringUtils, TrimWorksInPlaceAndReturnsTheArgument) {
    std::string s = "  x  ";
    EXPECT_EQ(&vnd::trim(s), &s);
    EXPECT_EQ(s, "x");
}

TEST(StringUtils, ReplaceNeverRescansInsertedText) {
    struct Case {
        std::string s, from, to, expected;
    };
    // In "abab" the "b" put in for the first match is not joined with the text after it; each "ab"
    // is replaced once, giving "bb".
    const Case cases[] = {
        {"a\\nb\\n", "\\n", "\n", "a\nb\n"},
        {"aaa", "a", "aa", "aaaaaa"}, // would never end if the insert were rescanned
        {"abab", "ab", "b", "bb"},
        {"xyz", "", "q", "xyz"}, // empty pattern: unchanged, no endless loop
        {"xyz", "y", "", "xz"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(vnd::str_replace(s, c.from, c.to), c.expected) << c.s;
    }
}

} // namespace
