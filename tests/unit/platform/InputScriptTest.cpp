// The timed-input script: what valid lines become, comments and ordering, and that a bad line is
// reported with its number.
#include "engine/app/InputScript.h"
#include "engine/base/UserText.h"

#include <gtest/gtest.h>

namespace {

using Kind = eng::ScriptEvent::Kind;

TEST(InputScriptTest, ParsesEveryEventKind) {
    const char* text = "# frame  event       arguments\n"
                       "30       down        270 215        # finger 0 touches (270, 215)\n"
                       "34       move        270.5 -3e1\n"
                       "\n"
                       "   \t\n"
                       "36       up          270 300\n"
                       "90       down        100 100 1\r\n"
                       "120      back\n"
                       "200      background\n"
                       "210      foreground\n"
                       "220      cancel\n"
                       "230      cancel      3";
    eng::InputScript script;
    ASSERT_TRUE(script.parse(text)) << script.getErrorLine() << ": " << script.getError();
    // What an event does not carry is expected as zero, so a bare cancel has the same touch id as
    // a cancel of finger 0.
    struct Want {
        int frame;
        Kind kind;
        float x, y;
        int id, line;
    } want[] = {
        {30, Kind::TouchDown, 270, 215, 0, 2}, {34, Kind::TouchMove, 270.5f, -30, 0, 3},
        {36, Kind::TouchUp, 270, 300, 0, 6},   {90, Kind::TouchDown, 100, 100, 1, 7},
        {120, Kind::Back, 0, 0, 0, 8},         {200, Kind::Background, 0, 0, 0, 9},
        {210, Kind::Foreground, 0, 0, 0, 10},  {220, Kind::TouchCancel, 0, 0, 0, 11},
        {230, Kind::TouchCancel, 0, 0, 3, 12},
    };
    const auto& events = script.getEvents();
    // An assertion, not an expectation, because the loop below indexes want by the number of
    // events.
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, want[i].frame);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_FLOAT_EQ(events[i].x, want[i].x);
        EXPECT_FLOAT_EQ(events[i].y, want[i].y);
        EXPECT_EQ(events[i].touchId, want[i].id);
        EXPECT_EQ(events[i].line, want[i].line);
    }
}

// The word escape gives KEY_BACK, the code RecordingApp listens for as the back key, and left
// gives the arrow key. Both directions are parsed into one event kind, told apart by the pressed
// flag.
TEST(InputScriptTest, KeyLinesPressAndReleaseNamedKeys) {
    using Code = eng::EventKeyboard::KeyCode;
    eng::InputScript script;
    ASSERT_TRUE(script.parse("5 key space down\n6 key space up\n7 key left down # swipe\n"
                             "8 key enter down\n9 key f up\n10 key escape down\n11 key p down\n"))
        << script.getError();
    const struct {
        Code key;
        bool pressed;
    } want[] = {{Code::KEY_SPACE, true}, {Code::KEY_SPACE, false}, {Code::KEY_LEFT_ARROW, true},
                {Code::KEY_ENTER, true}, {Code::KEY_F, false},     {Code::KEY_BACK, true},
                {Code::KEY_P, true}};
    const auto& events = script.getEvents();
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, Kind::Key);
        EXPECT_EQ(events[i].key, want[i].key);
        EXPECT_EQ(events[i].pressed, want[i].pressed);
    }
}

TEST(InputScriptTest, OrdersByFrameKeepingFileOrderWithinAFrame) {
    eng::InputScript script;
    ASSERT_TRUE(script.parse("90 up 1 1\n10 back\n90 down 2 2\n10 background\n5 foreground\n"));
    std::vector<int> lines;
    for (const auto& e : script.getEvents())
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{5, 2, 4, 1, 3}));

    EXPECT_EQ(script.takeEventsUpTo(4).size(), 0u);
    EXPECT_EQ(script.takeEventsUpTo(10).size(), 3u);
    auto rest = script.takeEventsUpTo(1000);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].kind, Kind::TouchUp);
    EXPECT_TRUE(script.isFinished());
}

// A script without events is valid, not an error. The same object is parsed again and again here,
// so each parse has to start afresh: the last one must hold exactly one event.
TEST(InputScriptTest, EmptyCommentOnlyAndMarkedScripts) {
    eng::InputScript script;
    EXPECT_TRUE(script.parse(""));
    EXPECT_TRUE(script.parse("# nothing\n\n   # at all\n"));
    EXPECT_TRUE(script.getEvents().empty());
    // A UTF-8 byte order mark before the first word is skipped. The literal is split after the
    // mark because a hex escape takes every hex digit that follows, so the 7 would otherwise
    // become part of the last escape.
    ASSERT_TRUE(script.parse("\xEF\xBB\xBF"
                             "7 back\n"));
    ASSERT_EQ(script.getEvents().size(), 1u);
    EXPECT_EQ(script.getEvents()[0].frame, 7);
}

TEST(InputScriptTest, ANulByteMakesTheLineMalformed) {
    eng::InputScript script;
    // The length is passed explicitly because a string built from the bare literal would end at
    // the NUL, and the line would then fail for having one coordinate instead of for the byte.
    // Columns count from 1: "30 down 270" fills 11, which puts the NUL at 12.
    EXPECT_FALSE(script.parse(std::string("1 back\n30 down 270\0junk 215\n", 29)));
    EXPECT_EQ(script.getErrorLine(), 2);
    EXPECT_NE(script.getError().find("0x00 at column 12"), std::string::npos) << script.getError();
}

// The token is 10 MiB long, yet the message must stay under 120 bytes. The opening quote in the
// searched text pins the prefix to exactly kQuotedBytes characters, since a longer one would not
// match.
TEST(InputScriptTest, ABadTokenIsQuotedByAShortPrefix) {
    eng::InputScript script;
    EXPECT_FALSE(script.parse("1 " + std::string(10 << 20, 'z') + "\n"));
    EXPECT_LT(script.getError().size(), 120u);
    EXPECT_NE(script.getError().find("\"" + std::string(eng::kQuotedBytes, 'z') + "...\""), std::string::npos)
        << script.getError();
}

TEST(InputScriptTest, ReportsTheFirstBadLine) {
    // The line counts from 1, and mentions is a piece of text the error must contain: the
    // offending word in some cases, the name of what was expected in others. Words are
    // case-sensitive, so DOWN and Space are refused. In the control character cases a tab counts
    // as one column: in the last one the 0x01 follows 11 characters and is reported at column 12.
    struct Case {
        const char* text;
        int line;
        const char* mentions;
    } cases[] = {
        {"10 back\nten back\n", 2, "ten"},
        {"0 back\n", 1, "frame"},
        {"-5 back\n", 1, "frame"},
        {"99999999999 back\n", 1, "frame"},
        {"12\n", 1, "event"},
        {"10 tap 1 2\n", 1, "tap"},
        {"10 down 1\n", 1, "down"},
        {"10 down 1 2 3 4\n", 1, "down"},
        {"10 move x 2\n", 1, "point"},
        {"10 up 1 nan\n", 1, "point"},
        {"10 up 1 inf\n", 1, "point"},
        {"10 up 1 2 -1\n", 1, "finger"},
        {"10 up 1 2 32\n", 1, "finger"},
        {"10 up 1 2 1.5\n", 1, "finger"},
        {"# ok\n10 back\n11 back now\n12 nope\n", 3, "back"},
        {"10 background 1\n", 1, "background"},
        {"10 cancel 1 2\n", 1, "cancel"},
        {"10 cancel 32\n", 1, "cancel"},
        {"10 cancel one\n", 1, "cancel"},
        {"10 DOWN 1 2\n", 1, "DOWN"},
        {"10 key space\n", 1, "down or up"},
        {"10 key space pressed\n", 1, "down or up"},
        {"10 key space down now\n", 1, "down or up"},
        {"10 key q down\n", 1, "unknown key"},
        {"10 key Space down\n", 1, "Space"},
        // Control characters make a line malformed wherever they are, comments included; a tab
        // separates words and a carriage return may end a line.
        {"10 back\n20 back\r\n30 do\rwn 1 2\n", 3, "0x0D at column 6"},
        {"10 back # \x07\n", 1, "0x07"},
        {"10 back\x7F\n", 1, "0x7F"},
        {"10\tdown\t1 2\x01\n", 1, "0x01 at column 12"},
    };
    for (const Case& c : cases) {
        eng::InputScript script;
        EXPECT_FALSE(script.parse(c.text)) << c.text;
        EXPECT_EQ(script.getErrorLine(), c.line) << c.text;
        EXPECT_NE(script.getError().find(c.mentions), std::string::npos)
            << c.text << " -> " << script.getError();
        // A failed parse leaves no events at all, not even those of good lines before the bad one,
        // such as "10 back" in the first case. A caller can't run half a script by accident.
        EXPECT_TRUE(script.getEvents().empty()) << c.text;
    }
}

} // namespace
