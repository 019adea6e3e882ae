/*
 * Loads short INI texts into an IniReader and checks which sections and values come out. Each test
 * builds its own reader, fills it with loadFromString, looks a section up with getSection and
 * reads it through getValue or the numeric accessors. Together the cases fix how headers, keys and
 * comments are told apart, which of several equal names wins, and what a failed lookup returns.
 */
#include "vnd/IniReader.h"

#include <gtest/gtest.h>

namespace {

TEST(IniReader, ReadsSectionsKeysAndValues) {
    vnd::IniReader reader;
    reader.loadFromString("[ one ]\n"
                          "a = 1\n"
                          "b=two words\n"
                          "c = a;b\n"         // comment cuts the value
                          "x = 1 = 2\n"       // only the first "=" splits
                          "t = line\\nnext\n" // backslash-n becomes a newline
                          "e =\n"
                          "; whole comment\n"
                          "no equals sign\n"
                          "# = hash is a key\n"
                          "[two] trailing text\n"
                          "a = 3\n"
                          "a = 4\n");
    // The blanks inside "[ one ]" are not part of the name, and text after the closing bracket
    // does not spoil the "[two]" header.
    ASSERT_EQ(reader.sections.size(), 2u);
    const auto* one = reader.getSection("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getValue("a"), "1");
    EXPECT_EQ(one->getValue("b"), "two words");
    EXPECT_EQ(one->getValue("c"), "a");
    EXPECT_EQ(one->getValue("x"), "1 = 2");
    EXPECT_EQ(one->getValue("t"), "line\nnext");
    EXPECT_EQ(one->getValue("e"), "");
    // getValue returns an empty string for an empty value and for a missing key alike, so only the
    // map can show that "e" was stored.
    EXPECT_EQ(one->values.count("e"), 1u);
    EXPECT_EQ(one->getValue("#"), "hash is a key");
    EXPECT_EQ(one->getValue("missing"), "");
    // Within one section the last of several equal keys wins: 4 replaces 3.
    EXPECT_EQ(reader.getSection("two")->getValue("a"), "4");
    EXPECT_EQ(reader.getSection("Two"), nullptr); // names are case-sensitive
}

TEST(IniReader, HeaderNeedsBracketAtColumnZero) {
    vnd::IniReader reader;
    reader.loadFromString("k0 = orphan\n"
                          "[first]\n"
                          "  [second]\n"
                          "k = v\n"
                          "[broken\n"
                          "[broken = value\n");
    // The indented "[second]" opens nothing and does not end "first" either, so the "k = v" below
    // it still lands there.
    ASSERT_EQ(reader.sections.size(), 1u);
    const auto* first = reader.getSection("first");
    EXPECT_EQ(first->getValue("k"), "v");
    EXPECT_EQ(first->getValue("[broken"), "value"); // no "]": an ordinary key line
    EXPECT_EQ(first->getValue("k0"), "");           // before any header: dropped
    EXPECT_EQ(reader.getSection("second"), nullptr);
}

TEST(IniReader, WindowsLineEndsReadLikePlainOnes) {
    vnd::IniReader plain, windows;
    plain.loadFromString("[s]\na = 1\nb = x y\n");
    windows.loadFromString("[s]\r\na = 1\r\nb = x y\r\n");
    ASSERT_NE(windows.getSection("s"), nullptr);
    // Comparing the whole maps catches a carriage return left on any key or value, such as "1\r"
    // against "1".
    EXPECT_EQ(windows.getSection("s")->values, plain.getSection("s")->values);
}

TEST(IniReader, DuplicateSectionsAndLaterLoadsAppend) {
    vnd::IniReader reader;
    reader.loadFromString("[s]\na = first\n[s]\na = second\nb = only in second\n");
    auto* first = reader.getSection("s");
    // Sections of the same name are not merged and the lookup returns the earlier one, so "b" from
    // the second stays out of sight.
    EXPECT_EQ(first->getValue("a"), "first");
    EXPECT_EQ(first->getValue("b"), "");

    // A new load starts outside any section: its leading keys do not reach the old ones.
    reader.loadFromString("c = lost\n[t]\nd = 1\n");
    // Two sections called "s" from the first load plus "t": loading adds to the list without
    // clearing it.
    EXPECT_EQ(reader.sections.size(), 3u);
    EXPECT_EQ(reader.getSection("s"), first); // earlier pointers stay valid
    EXPECT_EQ(first->getValue("c"), "");
    EXPECT_EQ(reader.sections[1].getValue("c"), "");
    EXPECT_EQ(reader.getSection("t")->getValue("d"), "1");
}

TEST(IniReader, NumericAccessorsUseCConversions) {
    vnd::IniReader reader;
    reader.loadFromString("[n]\ni = 42abc\nneg = -7\nd = 2.5e1\nbad = abc\n");
    const auto* n = reader.getSection("n");
    // Conversion reads the leading number and ignores what follows; text with no number in front
    // gives 0, the same as a missing key.
    EXPECT_EQ(n->getValueAsInt("i"), 42);
    EXPECT_EQ(n->getValueAsInt("neg"), -7);
    EXPECT_EQ(n->getValueAsInt("bad"), 0);
    EXPECT_EQ(n->getValueAsInt("missing"), 0);
    // The exponent is read too: 2.5e1 is 2.5 × 10.
    EXPECT_DOUBLE_EQ(n->getValueAsDouble("d"), 25.0);
    EXPECT_DOUBLE_EQ(n->getValueAsDouble("bad"), 0.0);
    EXPECT_FLOAT_EQ(n->getValueAsFloat("d"), 25.f);
}

} // namespace
