/*
 * Writes a recorded round as compact bytes and reads it back. encode checks the replay's order and
 * limits, then has a Writer lay down mark, version, header, frame times, events, turn checks and a
 * closing checksum; decode takes the same fields in the same order through a Reader, so the two
 * must change together. The Reader remembers a failure, which lets decode test for it once per
 * section. Input that decode refuses yields a reason and no replay, never a half-filled one.
 */
#include "Classes/Data/ReplayFile.h"

#include <cmath>
#include <cstring>

namespace replay {

namespace {

constexpr uint8_t kMagic[4] = {'L', 'M', 'R', 'P'};
// A name or value of the start entries, or the day: short texts, never a megabyte. The longest
// is a saved round's text, a few values for each item on the board.
constexpr uint64_t kMaxText = 16384;
constexpr uint64_t kMaxStartEntries = 64;
// Ten hours of play at 60 frames a second: past that a count is damage, not a round.
constexpr uint64_t kMaxFrames = 60ull * 60 * 60 * 10;

class Writer {
public:
    void byte(uint8_t b) { out.push_back(b); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative values stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void signedVarint(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        fixed(bits, 4);
    }
    void text(const std::string& s) {
        varint(s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> out;
};

// Reads from bytes it does not own, which must outlive it. After the first failure it stands at
// the end and further reads yield 0 or false, so a caller may read several fields before it asks
// failed.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool failed() const { return _failed; }
    size_t at() const { return _at; }
    size_t left() const { return _size - _at; }

    uint8_t byte() {
        if (_at >= _size) return fail();
        return _data[_at++];
    }
    uint64_t varint() {
        uint64_t v = 0;
        // Ten bytes at most, enough for 64 bits; a tenth byte that still announces another is a
        // failure.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = byte();
            if (_failed) return 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    int64_t signedVarint() {
        const uint64_t v = varint();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    uint64_t fixed(int bytes) {
        if (left() < static_cast<size_t>(bytes)) return fail();
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(_data[_at++]) << (8 * i);
        return v;
    }
    float f32() {
        const uint32_t bits = static_cast<uint32_t>(fixed(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    bool text(std::string& s) {
        const uint64_t n = varint();
        // The length is held against left() rather than added to the position, where a huge one
        // could wrap round; s is untouched on failure.
        if (_failed || n > kMaxText || n > left()) return fail(), false;
        s.assign(reinterpret_cast<const char*>(_data + _at), static_cast<size_t>(n));
        _at += static_cast<size_t>(n);
        return true;
    }
    // A count of items of at least `minBytes` each: never more than what is left could hold.
    uint64_t count(uint64_t limit, size_t minBytes) {
        const uint64_t n = varint();
        // With 50 bytes left and items of 2 bytes, a count above 25 fails at once, so callers may
        // reserve memory by it.
        if (_failed || n > limit || n > left() / (minBytes ? minBytes : 1)) return fail();
        return n;
    }

private:
    uint8_t fail() {
        _failed = true;
        _at = _size;
        return 0;
    }
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
    bool _failed = false;
};

bool isTouch(Event::Kind k) {
    return k == Event::Kind::TouchDown || k == Event::Kind::TouchMove || k == Event::Kind::TouchUp;
}
// A cancel keeps only its finger: it ends the touch where it was.
bool isCancel(Event::Kind k) {
    return k == Event::Kind::TouchCancel;
}
bool isKey(Event::Kind k) {
    return k == Event::Kind::KeyDown || k == Event::Kind::KeyUp;
}

// Only the shape matters here, not the calendar, and a round without a day is allowed.
bool validDay(const std::string& d) {
    if (d.empty()) return true;
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (d[i] < '0' || d[i] > '9') return false;
    return true;
}

} // namespace

// Each byte is mixed in before the multiplication, so the order of the bytes counts too. The
// constants are part of the format: other ones would make existing files read as damaged.
uint64_t checksum(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

double Replay::frameSeconds(size_t i) const {
    if (i >= frameMicros.size()) return 1.0 / 60.0;
    // A stored 0 stands for the fixed step of a sixtieth of a second, the same answer as for a
    // frame past the end; 20000 gives 0.02.
    return frameMicros[i] == 0 ? 1.0 / 60.0 : static_cast<double>(frameMicros[i]) / 1e6;
}

std::optional<std::string> Replay::startValue(const std::string& name) const {
    for (const auto& [k, v] : start)
        if (k == name) return v;
    return std::nullopt;
}

std::vector<uint8_t> encode(const Replay& r, std::string* error) {
    auto refuse = [&](const char* why) {
        if (error) *error = why;
        return std::vector<uint8_t>{};
    };
    const int frames = static_cast<int>(r.frameMicros.size());
    int previous = 0;
    for (const Event& e : r.events) {
        // Equal frames are fine, a step back is not: the differences written below are unsigned.
        // As previous starts at 0, a negative frame is refused as well.
        if (e.frame < previous || e.frame >= frames) return refuse("an event is out of frame order");
        previous = e.frame;
    }
    int previousTurn = 0, previousFrame = 0;
    for (const TurnCheck& t : r.turns) {
        // Turn numbers must rise strictly from at least 1, since decode refuses a difference of 0.
        if (t.turn <= previousTurn || t.frame < previousFrame || t.frame >= frames)
            return refuse("a turn check is out of order");
        previousTurn = t.turn;
        previousFrame = t.frame;
    }
    if (!validDay(r.day)) return refuse("the day is not YYYY-MM-DD");
    if (r.start.size() > kMaxStartEntries) return refuse("too many start entries");
    for (const auto& [k, v] : r.start)
        if (k.size() > kMaxText || v.size() > kMaxText) return refuse("a start entry is too long");
    for (uint32_t us : r.frameMicros)
        if (us > Replay::kMaxFrameMicros) return refuse("a frame is longer than a second");

    Writer w;
    for (uint8_t b : kMagic)
        w.byte(b);
    w.varint(Replay::kVersion);
    w.byte(static_cast<uint8_t>(r.kind));
    w.text(r.day);
    // The number of words is not written; both sides take it from the array, so its size is part
    // of the format.
    for (uint16_t s : r.randomState)
        w.fixed(s, 2);
    w.varint(r.start.size());
    for (const auto& [k, v] : r.start) {
        w.text(k);
        w.text(v);
    }
    w.signedVarint(r.finalScore);

    // Frame times as runs of one value: a fixed-step round is a single run, a measured one mostly
    // short runs of a few bytes each.
    std::vector<std::pair<uint64_t, uint32_t>> runs;
    for (uint32_t us : r.frameMicros) {
        if (!runs.empty() && runs.back().second == us)
            ++runs.back().first;
        else
            runs.push_back({1, us});
    }
    w.varint(runs.size());
    for (const auto& [n, us] : runs) {
        w.varint(n);
        w.varint(us);
    }

    w.varint(r.events.size());
    previous = 0;
    for (const Event& e : r.events) {
        // Events on frames 10, 10 and 14 are stored as 10, 0 and 4.
        w.varint(static_cast<uint64_t>(e.frame - previous));
        previous = e.frame;
        w.byte(static_cast<uint8_t>(e.kind));
        // Kinds outside these branches consist of frame and kind alone, and decode expects no more
        // for them.
        if (isTouch(e.kind)) {
            w.varint(static_cast<uint64_t>(e.id));
            w.f32(e.x);
            w.f32(e.y);
        } else if (isKey(e.kind) || isCancel(e.kind)) {
            w.varint(static_cast<uint64_t>(e.id));
        }
    }

    w.varint(r.turns.size());
    previousTurn = 0;
    previousFrame = 0;
    for (const TurnCheck& t : r.turns) {
        w.varint(static_cast<uint64_t>(t.turn - previousTurn));
        w.varint(static_cast<uint64_t>(t.frame - previousFrame));
        w.fixed(t.boardHash, 8);
        previousTurn = t.turn;
        previousFrame = t.frame;
    }
    // The sum is taken before fixed appends anything, so it covers all bytes but its own eight.
    w.fixed(checksum(w.out.data(), w.out.size()), 8);
    return w.out;
}

std::optional<Replay> decode(const uint8_t* data, size_t size, std::string& error) {
    auto refuse = [&](const std::string& why) -> std::optional<Replay> {
        error = why;
        return std::nullopt;
    };
    // The size test comes first: it keeps memcmp inside the data and size - 8 below from wrapping.
    if (size < sizeof kMagic + 1 + 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return refuse("not a replay file");
    // The version comes before the checksum: a newer file is refused as newer, not as damaged.
    Reader version(data + sizeof kMagic, size - sizeof kMagic);
    const uint64_t v = version.varint();
    if (version.failed()) return refuse("not a replay file");
    if (v > static_cast<uint64_t>(Replay::kVersion))
        return refuse("made by a newer version of the game (replay version " + std::to_string(v) + ")");
    if (v == 0) return refuse("not a replay file");
    const size_t body = size - 8;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= static_cast<uint64_t>(data[body + i]) << (8 * i);
    if (stored != checksum(data, body)) return refuse("damaged (its checksum does not match)");

    // Ends before the checksum, so no field can read into it; mark and version are passed over
    // again to reach the kind.
    Reader in(data, body);
    for (size_t i = 0; i < sizeof kMagic; ++i)
        in.byte();
    in.varint();
    Replay r;
    const uint8_t kind = in.byte();
    // Values up to Lesson are accepted, so a kind numbered after it needs this bound moved.
    if (kind > static_cast<uint8_t>(RoundKind::Lesson)) return refuse("damaged (unknown round kind)");
    r.kind = static_cast<RoundKind>(kind);
    if (!in.text(r.day) || !validDay(r.day)) return refuse("damaged (bad day)");
    for (uint16_t& s : r.randomState)
        s = static_cast<uint16_t>(in.fixed(2));
    const uint64_t entries = in.count(kMaxStartEntries, 2);
    for (uint64_t i = 0; i < entries && !in.failed(); ++i) {
        std::string k, val;
        // Leaving the loop is enough, as the failure stays set until the test after the frame
        // times.
        if (!in.text(k) || !in.text(val)) break;
        r.start.emplace_back(std::move(k), std::move(val));
    }
    const int64_t score = in.signedVarint();
    if (score < INT32_MIN || score > INT32_MAX) return refuse("damaged (bad score)");
    r.finalScore = static_cast<int>(score);

    const uint64_t runs = in.count(kMaxFrames, 2);
    uint64_t frames = 0;
    for (uint64_t i = 0; i < runs && !in.failed(); ++i) {
        const uint64_t n = in.varint();
        const uint64_t us = in.varint();
        // Subtracting from the limit avoids a sum that could wrap, and the test comes before the
        // insert, so a few bytes cannot ask for more than 2,160,000 frames.
        if (n == 0 || n > kMaxFrames - frames || us > Replay::kMaxFrameMicros)
            return refuse("damaged (bad frame times)");
        frames += n;
        r.frameMicros.insert(r.frameMicros.end(), static_cast<size_t>(n), static_cast<uint32_t>(us));
    }
    if (in.failed()) return refuse("damaged (cut short)");

    const uint64_t events = in.count(kMaxFrames * 16, 2);
    int64_t frame = 0;
    r.events.reserve(static_cast<size_t>(events));
    for (uint64_t i = 0; i < events && !in.failed(); ++i) {
        Event e;
        const uint64_t delta = in.varint();
        // frame never passes frames, so the subtraction cannot wrap: with 100 frames and frame at
        // 90, 9 is the largest step accepted.
        if (delta >= frames - static_cast<uint64_t>(frame))
            return refuse("damaged (an event after the last frame)");
        frame += static_cast<int64_t>(delta);
        e.frame = static_cast<int>(frame);
        const uint8_t k = in.byte();
        if (k > static_cast<uint8_t>(Event::Kind::TouchCancel)) return refuse("damaged (unknown event)");
        e.kind = static_cast<Event::Kind>(k);
        if (isTouch(e.kind)) {
            const uint64_t id = in.varint();
            e.x = in.f32();
            e.y = in.f32();
            // The id is tested while still 64 bits wide, so the cast cannot turn a huge value into
            // a valid finger.
            if (id > 31 || !std::isfinite(e.x) || !std::isfinite(e.y)) return refuse("damaged (bad touch)");
            e.id = static_cast<int>(id);
        } else if (isKey(e.kind)) {
            const uint64_t code = in.varint();
            if (code > 0xffff) return refuse("damaged (bad key)");
            e.id = static_cast<int>(code);
        } else if (isCancel(e.kind)) {
            const uint64_t id = in.varint();
            if (id > 31) return refuse("damaged (bad touch)");
            e.id = static_cast<int>(id);
        }
        r.events.push_back(e);
    }
    if (in.failed()) return refuse("damaged (cut short)");

    // A turn takes at least 10 bytes: one for each difference and eight for the hash.
    const uint64_t turns = in.count(kMaxFrames, 10);
    int64_t turn = 0;
    frame = 0;
    for (uint64_t i = 0; i < turns && !in.failed(); ++i) {
        const uint64_t dt = in.varint();
        const uint64_t df = in.varint();
        const uint64_t hash = in.fixed(8);
        if (dt == 0 || dt > kMaxFrames - static_cast<uint64_t>(turn))
            return refuse("damaged (turns out of order)");
        turn += static_cast<int64_t>(dt);
        // A huge step is cut to the limit before the cast, where it could turn negative; as frames
        // never exceeds that limit, the next test still refuses it.
        frame += static_cast<int64_t>(df > kMaxFrames ? kMaxFrames : df);
        if (frame >= static_cast<int64_t>(frames)) return refuse("damaged (a turn after the last frame)");
        r.turns.push_back({static_cast<int>(turn), static_cast<int>(frame), hash});
    }
    if (in.failed()) return refuse("damaged (cut short)");
    if (in.left() != 0) return refuse("damaged (bytes after the end)");
    return r;
}

std::string exportName(const Replay& r) {
    const std::string score = std::to_string(r.finalScore);
    switch (r.kind) {
    case RoundKind::Daily:
        return "lumora-daily-" + r.day + "-" + score + ".lmr";
    case RoundKind::Practice:
        return "lumora-practice-" + r.day + "-" + score + ".lmr";
    case RoundKind::Lesson:
        return "lumora-lesson-" + score + ".lmr";
    case RoundKind::Normal:
        // Normal rounds leave the switch for the last return, whose name carries no day.
        break;
    }
    return "lumora-round-" + score + ".lmr";
}

} // namespace replay
