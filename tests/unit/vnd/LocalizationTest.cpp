/*
 * Checks the lookup of translated texts and the parser that fills the table behind it. addStrings
 * reads quoted key and value pairs out of a text, get returns the text for a key or the key
 * itself, and parseString is the single step that takes one pair off the front.
 */
#include "vnd/Localization.h"

#include <gtest/gtest.h>

namespace {

// The table is static and outlives a test, so it is emptied on both sides of each one; leftovers
// would win over new definitions of the same key.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override { Localization::clear(); }
    void TearDown() override { Localization::clear(); }
};

TEST_F(LocalizationTest, WithoutStringsAKeyIsItsOwnText) {
    EXPECT_EQ(Localization::get("Rate Now"), "Rate Now");
    EXPECT_EQ(Localization::get(""), "");
}

TEST_F(LocalizationTest, ReadsQuotedEntriesAndSkipsTheRest) {
    Localization::addStrings("/* header */\n"
                             "\"Play\" = \"Spielen\";\n"
                             "\n"
                             "\"Multi\"   =   \"one\\ntwo\";\n"
                             "junk without quotes\n"
                             "\"Empty\" = \"\";\n"
                             "\"Play\" = \"second\";\n"
                             "\"Cut\" = \"never closed");
    EXPECT_EQ(Localization::get("Play"), "Spielen"); // first definition wins
    EXPECT_EQ(Localization::get("Multi"), "one\ntwo");
    EXPECT_EQ(Localization::get("Empty"), "Empty"); // empty text falls back to the key
    EXPECT_EQ(Localization::get("Cut"), "Cut");     // incomplete last entry is lost
    // "Play", "Multi" and "Empty": the empty text is stored although get passes over it, while the
    // repeated and the unclosed entry add nothing.
    EXPECT_EQ(Localization::mapKeyLanguage.size(), 3u);

    // Neither a semicolon nor a line break is needed between entries.
    Localization::addStrings("\"Play\" = \"third\" \"New\" = \"neu\"");
    EXPECT_EQ(Localization::get("Play"), "Spielen");
    EXPECT_EQ(Localization::get("New"), "neu");
}

TEST_F(LocalizationTest, ParseStringTakesOneEntryFromTheFront) {
    std::map<std::string, std::string> table;
    std::string text = "x \"a\" = \"1\"; \"b\"=\"2\" tail";
    ASSERT_TRUE(Localization::parseString(text, table));
    // Everything up to the closing quote of the value is consumed, including the stray "x" in
    // front; the semicolon stays and is skipped by the next call.
    EXPECT_EQ(text, "; \"b\"=\"2\" tail");
    ASSERT_TRUE(Localization::parseString(text, table));
    EXPECT_FALSE(Localization::parseString(text, table));
    EXPECT_EQ(table, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

    // Each text breaks off one stage later: no key, key not closed, no equals sign, value not
    // opened, value not closed.
    for (std::string broken : {"", "\"k", "\"k\" no equals", "\"k\" = no quote", "\"k\" = \"open"}) {
        std::map<std::string, std::string> t;
        EXPECT_FALSE(Localization::parseString(broken, t)) << broken;
        EXPECT_TRUE(t.empty());
    }
}

} // namespace
