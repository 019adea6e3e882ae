/*
 * Turns a round into a line of comma-separated integers and back, checking the text strictly on
 * the way in. On saving, fromRound copies the round's plain values and encode writes them out; on
 * loading, decode parses and range-checks the text and toRound rebuilds the round. The text has no
 * field names or list lengths, so encode and decode must agree on the order of the values and on
 * the markers that end each list. What the round took so far travels apart from this, as a short
 * text of its own through encodeTally and decodeTally.
 */
#include "scene/SavedGame.h"

#include "Classes/Data/DailyRound.h"
#include "Classes/Data/EventCollector.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Item types run from 0 to 4. None is negative, which leaves -1 free to end a list of items.
constexpr int kTypeCount = 5;  // planet, asteroid, supernova, black hole, gamma-ray burst
constexpr int kColorCount = 4; // planet colours
constexpr int kPlanet = 0;
// The daily part after the final marker: marker, version, kind, day, turns ended.
constexpr int kDailyMarker = -2;
constexpr int kDailyVersion = 1;
constexpr size_t kDailyPartSize = 5;

bool isDaily(RoundKind kind) {
    return kind == RoundKind::Daily || kind == RoundKind::Practice;
}

// The comma follows the last number too. decode rebuilds the text with this same function and
// compares, so a change of format here changes what it accepts.
void put(std::string& s, int v) {
    s += std::to_string(v);
    s += ',';
}

// Both ends are included, so callers holding a count pass the count less one.
bool within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

} // namespace

SavedGame SavedGame::fromRound(const RoundState& round) {
    SavedGame g;
    g.revivalUsed = round.revivalUsed;
    g.lives = round.lives;
    // The fraction is dropped, not rounded: 120.7 is kept as 120.
    g.score = static_cast<int>(round.score);
    g.bonusPoints = round.bonusPoints;
    g.phase = round.phase;
    g.gravityWaves = round.gravityWaves;
    g.nextHandScore = round.nextHandScore;
    for (const RoundState::Orbiting& o : round.orbiting)
        g.flying.push_back({o.type, o.colorID, o.orbitIndex});
    for (const RoundState::Resting& r : round.resting)
        g.resting.push_back({r.type, r.colorID, r.x, r.y});
    // Kind, day and turns ended are kept together or not at all; a daily round without a valid day
    // loses all three.
    if (isDaily(round.kind) && daily::isValidDay(round.day)) {
        g.kind = round.kind;
        g.day = round.day;
        g.turnsEnded = round.turnsEnded;
    }
    return g;
}

// The step duration and the tally are not part of the saved values, so they come back as zero for
// the caller to fill in.
RoundState SavedGame::toRound() const {
    RoundState round;
    round.revivalUsed = revivalUsed;
    round.lives = lives;
    round.score = static_cast<float>(score);
    round.bonusPoints = bonusPoints;
    round.phase = phase;
    round.gravityWaves = gravityWaves;
    round.nextHandScore = nextHandScore;
    for (const Flying& f : flying)
        round.orbiting.push_back({f.type, f.colorID, f.orbitIndex});
    for (const Resting& r : resting)
        round.resting.push_back({r.type, r.colorID, r.x, r.y});
    round.kind = kind;
    round.day = day;
    round.turnsEnded = turnsEnded;
    return round;
}

// With 3 lives, score 120, bonus 10, phase 2, one wave, a planet of colour 1 at outline index 7
// and one of colour 3 resting at (4, 5), the text is "0,3,120,10,2,1,0,0,1,7,-1,0,3,4,5,-1,".
std::string SavedGame::encode() const {
    std::string s;
    put(s, revivalUsed ? 1 : 0);
    put(s, lives);
    put(s, score);
    put(s, bonusPoints);
    put(s, phase);
    put(s, gravityWaves);
    put(s, nextHandScore);
    for (const Flying& f : flying) {
        put(s, f.type);
        put(s, f.colorID);
        put(s, f.orbitIndex);
    }
    // Written even when the list is empty, since decode needs it to tell where the resting items
    // begin.
    put(s, -1);
    for (const Resting& r : resting) {
        put(s, r.type);
        put(s, r.colorID);
        put(s, r.x);
        put(s, r.y);
    }
    put(s, -1);
    if (isDaily(kind) && daily::isValidDay(day)) {
        put(s, kDailyMarker);
        put(s, kDailyVersion);
        // The text holds 1 or 2 whatever the enum's own values are; decode maps the same two
        // numbers back.
        put(s, kind == RoundKind::Daily ? 1 : 2);
        put(s, daily::dayNumber(day));
        put(s, turnsEnded);
    }
    return s;
}

// `out` is assigned only after the last check has passed, so a failed load leaves it as it was and
// `error` says why.
bool SavedGame::decode(const std::string& text, const Limits& limits, SavedGame& out, std::string& error) {
    if (text.empty()) {
        error = "empty file";
        return false;
    }
    const std::vector<int> v = EventCollector::stringToArray(text);
    // The list reader stops at the first text that is not a number (or does not fit an int). The
    // numbers it read, written back, must give the whole file; otherwise something follows that
    // the reader could not take.
    std::string read;
    for (int n : v)
        put(read, n);
    if (read != text) {
        size_t at = 0;
        // Finds the first byte that differs. It can stop at the end of the text, as when just the
        // last comma is missing, so the next line checks the bound before looking at the byte.
        while (at < read.size() && at < text.size() && read[at] == text[at])
            ++at;
        const bool number = at < text.size() && (std::isdigit((unsigned char)text[at]) || text[at] == '-');
        error = (number ? "a number too large or unreadable at byte " : "unreadable text at byte ") +
                std::to_string(at);
        return false;
    }

    SavedGame g;
    const size_t n = v.size();
    // The seven fixed values are read by index below, so they must all be there.
    if (n < 7) {
        error = "cut short before the round values end";
        return false;
    }
    g.revivalUsed = v[0] != 0;
    g.lives = v[1];
    g.score = v[2];
    g.bonusPoints = v[3];
    g.phase = v[4];
    g.gravityWaves = v[5];
    g.nextHandScore = v[6];
    if (!within(g.lives, limits.minLives, limits.maxLives) || !within(g.score, 0, limits.maxPoints) ||
        !within(g.bonusPoints, 0, limits.maxPoints) || !within(g.phase, 0, limits.phaseCount - 1) ||
        !within(g.gravityWaves, 0, limits.maxGravityWaves) || g.nextHandScore < 0) {
        error = "a round value out of range";
        return false;
    }

    // Fills in `error` itself, so the loops below just return false.
    auto itemOk = [&](int type, int color) {
        if (!within(type, 0, kTypeCount - 1)) {
            error = "unknown item type " + std::to_string(type);
            return false;
        }
        // Only a planet's colour is used; the others keep whatever number was written.
        if (type == kPlanet && !within(color, 0, kColorCount - 1)) {
            error = "planet colour " + std::to_string(color) + " out of range";
            return false;
        }
        return true;
    };

    size_t i = 7;
    while (true) {
        if (i >= n) {
            error = "cut short among the orbiting items";
            return false;
        }
        if (v[i] == -1) {
            ++i;
            break;
        }
        // Checked before the three values are read: with 12 values and an item starting at 10, 13
        // exceeds 12 and the item is refused.
        if (i + 3 > n) {
            error = "cut short inside an orbiting item";
            return false;
        }
        Flying f{v[i], v[i + 1], v[i + 2]};
        if (!itemOk(f.type, f.colorID)) return false;
        if (!within(f.orbitIndex, 0, limits.outlineSize - 1)) {
            error = "orbit index " + std::to_string(f.orbitIndex) + " outside the outline";
            return false;
        }
        g.flying.push_back(f);
        i += 3;
    }
    while (true) {
        if (i >= n) {
            error = "cut short among the resting items";
            return false;
        }
        if (v[i] == -1) {
            ++i;
            break;
        }
        if (i + 4 > n) {
            error = "cut short inside a resting item";
            return false;
        }
        Resting r{v[i], v[i + 1], v[i + 2], v[i + 3]};
        if (!itemOk(r.type, r.colorID)) return false;
        if (!within(r.x, 0, limits.gridSize - 1) || !within(r.y, 0, limits.gridSize - 1)) {
            error = "cell (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") outside the board";
            return false;
        }
        g.resting.push_back(r);
        i += 4;
    }
    // Both loops leave i at n or below, so n - i cannot wrap. Ending exactly here means a round
    // with no daily part; otherwise the exact size is tested before the part's values are read.
    if (i != n) {
        if (v[i] != kDailyMarker || n - i != kDailyPartSize) {
            error = "values after the end marker";
            return false;
        }
        const int kind = v[i + 2];
        g.day = daily::dayFromNumber(v[i + 3]);
        g.turnsEnded = v[i + 4];
        if (v[i + 1] != kDailyVersion || (kind != 1 && kind != 2) || g.day.empty() || g.turnsEnded < 0) {
            error = "a daily part of an unknown version or out of range";
            return false;
        }
        g.kind = kind == 1 ? RoundKind::Daily : RoundKind::Practice;
    }
    out = std::move(g);
    return true;
}

std::string SavedGame::encodeTally(const RoundState::Tally& t) {
    char text[96];
    // 96 bytes hold the longest result: three ints of 11 characters, a float of up to 43, three
    // commas and the final zero make 80. 83.456 seconds are written as 83.46.
    std::snprintf(text, sizeof text, "%d,%.2f,%d,%d", t.turns, static_cast<double>(t.seconds),
                  t.groupsCleared, t.largestGroup);
    return text;
}

// Gives an all-zero tally for unreadable text instead of reporting an error.
RoundState::Tally SavedGame::decodeTally(const std::string& text) {
    RoundState::Tally t;
    double seconds = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "12,83.46,5,9" converts four values, one more character
    // makes five, and a missing number gives fewer. The finite test is needed because NaN would
    // pass both comparisons on the seconds.
    if (std::sscanf(text.c_str(), "%d,%lf,%d,%d%c", &t.turns, &seconds, &t.groupsCleared, &t.largestGroup,
                    &rest) != 4 ||
        t.turns < 0 || t.groupsCleared < 0 || t.largestGroup < 0 || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 1e7)
        return RoundState::Tally();
    t.seconds = static_cast<float>(seconds);
    return t;
}
