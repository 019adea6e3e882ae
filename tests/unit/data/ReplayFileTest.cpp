// The replay file: what is written reads back the same, and a damaged, cut, foreign or newer file
// is refused with a reason, never read past its end.
#include "Classes/Data/ReplayFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A valid round of 900 frames, 600 fixed and 300 measured. Its last event and last turn sit on
// frame 899, the highest index allowed, so the tests below can break one rule with one small
// change.
replay::Replay sampleReplay() {
    replay::Replay r;
    r.kind = replay::RoundKind::Daily;
    r.day = "2027-01-01";
    r.randomState[0] = 0x330e;
    r.randomState[1] = 0xabcd;
    r.randomState[2] = 0x1234;
    // A saved round's text for a board nearly full of items runs past a kilobyte.
    std::string saved;
    // Each item adds at least 8 characters, so 160 of them make 1280 or more, still well under the
    // 16 KB at which an entry is refused.
    for (int i = 0; i < 160; ++i)
        saved += "0,3," + std::to_string(i % 13) + "," + std::to_string(i / 13) + ",";
    r.start = {{"lives", "3"}, {"bonus_points", "150"}, {"sound_off", "1"}, {"saved_game", saved + "-1,"}};
    r.finalScore = 1234;
    // A fixed-step start, then measured frames of a desktop loop.
    r.frameMicros.assign(600, 0);
    // A frame time of 0 stands for the fixed step. The measured ones run from 16000 to 16000 + 6 *
    // 331 = 17986 microseconds.
    for (int i = 0; i < 300; ++i)
        r.frameMicros.push_back(16000 + static_cast<uint32_t>(i % 7) * 331);
    using K = replay::Event::Kind;
    r.events = {{30, K::TouchDown, 270.f, 215.5f, 0},
                {34, K::TouchMove, 270.f, 300.25f, 0},
                {36, K::TouchUp, 270.f, 300.25f, 0},
                {40, K::KeyDown, 0, 0, 59},
                {41, K::KeyUp, 0, 0, 59},
                {50, K::TouchDown, 93.f, 315.f, 2},
                {55, K::TouchCancel, 0, 0, 2},
                {200, K::Background, 0, 0, 0},
                {210, K::Foreground, 0, 0, 0},
                {899, K::Back, 0, 0, 0}};
    // The hashes use the full 64 bits, so a field stored any narrower would show up on reading
    // back.
    r.turns = {{1, 80, 0x0123456789abcdefull}, {2, 150, 42}, {3, 899, ~0ull}};
    return r;
}

// The sizes are asserted before the loops because the loops index both lists by the length of the
// first. Coordinates are compared exactly: a float has to come back unrounded.
void expectSame(const replay::Replay& a, const replay::Replay& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.day, b.day);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.randomState[i], b.randomState[i]);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.finalScore, b.finalScore);
    EXPECT_EQ(a.frameMicros, b.frameMicros);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].frame, b.events[i].frame);
        EXPECT_EQ(a.events[i].kind, b.events[i].kind);
        EXPECT_EQ(a.events[i].x, b.events[i].x);
        EXPECT_EQ(a.events[i].y, b.events[i].y);
        EXPECT_EQ(a.events[i].id, b.events[i].id);
    }
    ASSERT_EQ(a.turns.size(), b.turns.size());
    for (size_t i = 0; i < a.turns.size(); ++i) {
        EXPECT_EQ(a.turns[i].turn, b.turns[i].turn);
        EXPECT_EQ(a.turns[i].frame, b.turns[i].frame);
        EXPECT_EQ(a.turns[i].boardHash, b.turns[i].boardHash);
    }
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackTheSame) {
    const replay::Replay r = sampleReplay();
    std::string error;
    // An empty result is how encode reports a refusal, with the reason in `error`.
    const std::vector<uint8_t> bytes = replay::encode(r, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    const auto back = replay::decode(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    expectSame(r, *back);
    // Frame 0 was stored as 0 and so lasts exactly a sixtieth of a second. Frame 600 is the first
    // measured one, 16000 microseconds.
    EXPECT_EQ(back->frameSeconds(0), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(back->frameSeconds(600), 0.016);
    EXPECT_EQ(back->startValue("lives"), "3");
    EXPECT_FALSE(back->startValue("nothing"));
}

TEST(ReplayFileTest, AFixedStepRoundIsAFewBytesAMinuteAndAMeasuredOneStaysSmall) {
    replay::Replay fixed;
    // 3600 frames are a minute at 60 a second, and the 120 touches below come every 30 frames, two
    // a second.
    fixed.frameMicros.assign(3600, 0);
    for (int i = 0; i < 120; ++i)
        fixed.events.push_back({i * 30, replay::Event::Kind::TouchDown, 270.f, 215.f, 0});
    const size_t fixedBytes = replay::encode(fixed).size();
    replay::Replay measured = fixed;
    // The multiplication scatters the times between 16000 and 17399, so neighbouring frames differ
    // and cannot be stored as one run.
    for (size_t i = 0; i < measured.frameMicros.size(); ++i)
        measured.frameMicros[i] = 16000 + static_cast<uint32_t>((i * 7919) % 1400);
    const size_t measuredBytes = replay::encode(measured).size();
    // A touch costs 11 bytes; a fixed-step minute of frame times a handful; a measured frame 4.
    EXPECT_LT(fixedBytes, 120u * 11 + 64);
    EXPECT_LT(measuredBytes, fixedBytes + 3600u * 4);
}

TEST(ReplayFileTest, EveryCutAndEveryFlippedByteIsRefused) {
    const std::vector<uint8_t> bytes = replay::encode(sampleReplay());
    std::string error;
    // Starts with no bytes at all and ends one byte short of the whole file.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(replay::decode(bytes.data(), n, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> damaged = bytes;
        // XOR with a value other than zero changes the byte whatever it holds, so no pass tests an
        // undamaged file.
        damaged[i] ^= 0x5a;
        // Without this the reason left by the previous byte would satisfy the check below.
        error.clear();
        EXPECT_FALSE(replay::decode(damaged.data(), damaged.size(), error)) << "byte " << i;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayFileTest, RefusalsSayWhy) {
    std::vector<uint8_t> bytes = replay::encode(sampleReplay());
    std::string error;
    const std::vector<uint8_t> foreign = {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(replay::decode(foreign.data(), foreign.size(), error));
    EXPECT_EQ(error, "not a replay file");

    std::vector<uint8_t> newer = bytes;
    // The changed byte no longer matches what was written either, yet the reason has to name the
    // version: a player with an old program should not be told that the file is broken.
    newer[4] = 2; // the version, right after the magic
    EXPECT_FALSE(replay::decode(newer.data(), newer.size(), error));
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;

    // One flipped bit in the middle leaves magic and version intact, so the refusal has to come
    // from the check of the contents.
    bytes[bytes.size() / 2] ^= 1;
    EXPECT_FALSE(replay::decode(bytes.data(), bytes.size(), error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST(ReplayFileTest, AReplayThatBreaksItsOwnOrderIsNotWritten) {
    struct Case {
        const char* what;
        void (*spoil)(replay::Replay&);
    } cases[] = {
        {"event after the last frame", [](replay::Replay& r) { r.events.back().frame = 900; }},
        {"events out of order", [](replay::Replay& r) { r.events[1].frame = 10; }},
        {"turns out of order", [](replay::Replay& r) { r.turns[1].turn = 1; }},
        {"a bad day", [](replay::Replay& r) { r.day = "01/01/2027"; }},
        {"a frame of two seconds", [](replay::Replay& r) { r.frameMicros[3] = 2000000; }},
        {"a start entry of over 16 KB", [](replay::Replay& r) { r.start.back().second.resize(16385, '0'); }},
    };
    for (const Case& c : cases) {
        // Every case spoils a fresh sample, so a refusal can only come from its own change.
        replay::Replay r = sampleReplay();
        c.spoil(r);
        std::string error;
        EXPECT_TRUE(replay::encode(r, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ReplayFileTest, ExportNamesSayTheRound) {
    replay::Replay r = sampleReplay();
    EXPECT_EQ(replay::exportName(r), "lumora-daily-2027-01-01-1234.lmr");
    r.kind = replay::RoundKind::Practice;
    EXPECT_EQ(replay::exportName(r), "lumora-practice-2027-01-01-1234.lmr");
    // A normal round belongs to no day, so its name has just the word "round" and the score, while
    // a practice round keeps the day it was played for.
    r.kind = replay::RoundKind::Normal;
    r.day.clear();
    EXPECT_EQ(replay::exportName(r), "lumora-round-1234.lmr");
}

} // namespace
