#pragma once
// A recorded round, kept so that it can be played again exactly: the random state the round
// started from, what kind of round it was and what it started with, the time of every frame, every
// input event with the frame it arrived in, and a checksum of the board at every turn end, so that
// a replay can tell where it stops matching. The file format is our own, small and versioned
// (docs/replay-format.md); the reader refuses anything damaged or newer with one line of reason.
#include "Classes/Data/RoundKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace replay {

// The round kinds of the game, whose values the file keeps.
using ::RoundKind;

struct Event {
    enum class Kind : uint8_t {
        TouchDown = 0,
        TouchMove = 1,
        TouchUp = 2,
        Back = 3,
        Background = 4,
        Foreground = 5,
        KeyDown = 6,
        KeyUp = 7,
        // The platform took a finger's touch over (not the cancels of going to the background,
        // which the background event brings again).
        TouchCancel = 8
    };
    int frame = 0; // frames counted from the round's first (0)
    Kind kind = Kind::Back;
    float x = 0, y = 0; // points, origin bottom-left, y up (touches)
    int id = 0;         // the finger (touches, cancels) or the key code (keys)
};

// The board's state at the end of one turn.
struct TurnCheck {
    int turn = 0;  // 1 for the first turn end
    int frame = 0; // the frame it ended in
    uint64_t boardHash = 0;
};

struct Replay {
    static constexpr int kVersion = 1;
    // The longest a frame may be (the app core's clamp is 0.1 s; anything longer is damage).
    static constexpr uint32_t kMaxFrameMicros = 1000000;

    RoundKind kind = RoundKind::Normal;
    std::string day;                     // "YYYY-MM-DD" for a daily or practice round
    uint16_t randomState[3] = {0, 0, 0}; // the 48-bit generator's state at the round's start
    std::vector<std::pair<std::string, std::string>> start; // start bonuses and settings, by name
    int finalScore = 0;
    // One entry a frame, in microseconds; 0 stands for the fixed step of exactly 1/60 s.
    std::vector<uint32_t> frameMicros;
    std::vector<Event> events;    // ordered by frame
    std::vector<TurnCheck> turns; // ordered by turn

    // The frame time of frame `i` in seconds, as the round stepped it.
    double frameSeconds(size_t i) const;
    // The value of a start entry, or nullopt.
    std::optional<std::string> startValue(const std::string& name) const;
};

// The bytes of a replay file. Fails (empty, with `error`) only for a replay that breaks its own
// rules: events out of frame order or past the last frame, turns out of order.
std::vector<uint8_t> encode(const Replay& r, std::string* error = nullptr);

// The checksum a replay file ends with (FNV-1a, 64 bits), of `size` bytes.
uint64_t checksum(const uint8_t* data, size_t size);

// Reads a replay file's bytes. On a damaged file, one from a newer version or anything else that is
// not a replay, returns nullopt and a one-line reason in `error`; never reads past `size`.
std::optional<Replay> decode(const uint8_t* data, size_t size, std::string& error);

// The file name a replay is exported under, from its kind, day and score, e.g.
// "lumora-daily-2027-01-01-1234.lmr" or "lumora-round-1234.lmr".
std::string exportName(const Replay& r);

} // namespace replay
