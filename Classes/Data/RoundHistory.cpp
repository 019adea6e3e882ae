/*
 * Keeps finished rounds as semicolon-separated text rows in a ring of numbered settings keys, with
 * one totals value beside them. An append takes the next number from the totals, writes the row
 * over the slot that number maps to, then writes the totals back. Reading decodes each slot,
 * checks it against the number in its row and orders the rows by that number. Totals that do not
 * decode are rebuilt from the rows, either at once or spread over calls of repairTotals, which
 * keeps its progress in function statics.
 */
#include "Classes/Data/RoundHistory.h"

#include "engine/store/UserDefault.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace {

const char kRowKeyPrefix[] = "round_history_";
const char kTotalsKey[] = "round_totals";
// The first field of every row and of the totals: a later layout gets another.
const char kVersion[] = "1";

std::function<std::time_t()>& clockFunction() {
    static std::function<std::time_t()> clock;
    return clock;
}

eng::UserDefault* store() {
    return eng::UserDefault::getInstance();
}

// Numbers start at 1, so round 1 goes to slot 0, round 1000 to slot 999, and round 1001 to slot 0
// again, replacing round 1.
std::string rowKey(int64_t number) {
    return kRowKeyPrefix + std::to_string((number - 1) % RoundHistory::kKeptRounds);
}

// Empty fields are kept, and there is one field more than there are separators. A row without a
// day relies on this: its empty fifth field still counts towards the eleven.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// A whole decimal number of at most 18 digits, no sign, no blanks.
bool readCount(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    // from_chars stops quietly at the first character that is no digit, so "12a" is refused only
    // because `end` falls short of the text's end. Eighteen digits always fit an int64_t.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool readInt(const std::string& text, int& value) {
    int64_t v = 0;
    if (!readCount(text, v) || v > 2147483647) return false;
    value = static_cast<int>(v);
    return true;
}

// Does no bounds check of its own: callers test the string's size first.
bool digitsAt(const std::string& s, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool isDay(const std::string& s) {
    return s.size() == 10 && digitsAt(s, 0, 4) && s[4] == '-' && digitsAt(s, 5, 2) && s[7] == '-' &&
           digitsAt(s, 8, 2);
}

bool isTime(const std::string& s) {
    return s.size() == 20 && isDay(s.substr(0, 10)) && s[10] == 'T' && digitsAt(s, 11, 2) && s[13] == ':' &&
           digitsAt(s, 14, 2) && s[16] == ':' && digitsAt(s, 17, 2) && s[19] == 'Z';
}

bool readKind(const std::string& name, RoundKind& kind) {
    // Goes through kindName, so reading and writing share one spelling. A new kind needs an entry
    // in this list as well as a case there, or its rows will not decode.
    for (RoundKind k : {RoundKind::Normal, RoundKind::Daily, RoundKind::Practice, RoundKind::Lesson}) {
        if (name == RoundHistory::kindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

std::string encodeTotals(const HistoryTotals& t) {
    return std::string(kVersion) + ";" + std::to_string(t.rounds) + ";" + std::to_string(t.scoreSum) + ";" +
           std::to_string(t.seconds) + ";" + std::to_string(t.groupsCleared) + ";" + std::to_string(t.best) +
           ";" + std::to_string(t.bestPhase) + ";" + std::to_string(t.largestGroup);
}

bool decodeTotals(const std::string& text, HistoryTotals& t) {
    const std::vector<std::string> f = split(text, ';');
    // The fields are written into `t` as the chain goes, so a false result can leave it half
    // filled; callers must then drop it.
    return f.size() == 8 && f[0] == kVersion && readCount(f[1], t.rounds) && readCount(f[2], t.scoreSum) &&
           readCount(f[3], t.seconds) && readCount(f[4], t.groupsCleared) && readInt(f[5], t.best) &&
           readInt(f[6], t.bestPhase) && readInt(f[7], t.largestGroup);
}

// Every readable row in the store by its number, whichever slot it sits in.
std::map<int64_t, HistoryRound> storedRows() {
    std::map<int64_t, HistoryRound> rows;
    for (int slot = 0; slot < RoundHistory::kKeptRounds; ++slot) {
        const std::string text = store()->getStringForKey(kRowKeyPrefix + std::to_string(slot));
        HistoryRound round;
        // A row is only believed in the slot its number gives it.
        if (!text.empty() && RoundHistory::decode(text, round) &&
            (round.number - 1) % RoundHistory::kKeptRounds == slot)
            rows[round.number] = round;
    }
    return rows;
}

// Leaves `rounds` alone; the caller sets it from the newest round's number.
void add(HistoryTotals& t, const HistoryRound& r) {
    t.scoreSum += r.score;
    t.seconds += r.seconds;
    t.groupsCleared += r.groupsCleared;
    t.best = std::max(t.best, r.score);
    t.bestPhase = std::max(t.bestPhase, r.phase);
    t.largestGroup = std::max(t.largestGroup, r.largestGroup);
}

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    // Taken as unsigned so that bytes of 0x80 and above, as in UTF-8 text, do not compare as
    // negative and end up escaped as control characters.
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

void RoundHistory::setClock(std::function<std::time_t()> clock) {
    clockFunction() = std::move(clock);
}

std::time_t RoundHistory::now() {
    return clockFunction() ? clockFunction()() : std::time(nullptr);
}

std::string RoundHistory::isoTime(std::time_t t) {
    std::tm tm{};
    // UTC whatever the device's time zone. For a four-digit year the result has the 20 characters
    // isTime asks for, and isoDay cuts its first ten.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string RoundHistory::isoDay(std::time_t t) {
    return isoTime(t).substr(0, 10);
}

const char* RoundHistory::kindName(RoundKind kind) {
    switch (kind) {
    case RoundKind::Daily:
        return "daily";
    case RoundKind::Practice:
        return "practice";
    case RoundKind::Lesson:
        return "lesson";
    case RoundKind::Normal:
        break;
    }
    return "normal";
}

std::string RoundHistory::encode(const HistoryRound& r) {
    // For example "1;7;2027-01-01T12:00:00Z;normal;;300;2;14;95;6;5": version, number, end time,
    // kind, empty day, then the six counts. The order must stay in step with decode.
    std::string text = std::string(kVersion) + ";" + std::to_string(r.number) + ";" + r.playedAt + ";" +
                       kindName(r.kind) + ";" + r.day;
    for (int v : {r.score, r.phase, r.turns, r.seconds, r.groupsCleared, r.largestGroup})
        text += ";" + std::to_string(v);
    return text;
}

bool RoundHistory::decode(const std::string& text, HistoryRound& r) {
    const std::vector<std::string> f = split(text, ';');
    // Filled apart from `r`, so the caller's row is untouched when any field is refused.
    HistoryRound read;
    if (f.size() != 11 || f[0] != kVersion || !readCount(f[1], read.number) || read.number < 1 ||
        !isTime(f[2]) || !readKind(f[3], read.kind) || !(f[4].empty() || isDay(f[4])))
        return false;
    read.playedAt = f[2];
    read.day = f[4];
    int* values[] = {&read.score,   &read.phase,         &read.turns,
                     &read.seconds, &read.groupsCleared, &read.largestGroup};
    for (size_t i = 0; i < 6; ++i)
        if (!readInt(f[5 + i], *values[i])) return false;
    r = read;
    return true;
}

// A rebuild here is not stored, so each call reads all the slots again until append or
// repairTotals has written whole totals.
HistoryTotals RoundHistory::totals() {
    HistoryTotals t;
    if (decodeTotals(store()->getStringForKey(kTotalsKey), t)) return t;
    // Damaged or missing totals are rebuilt from the rows, so that the next round's number
    // continues after the newest row instead of writing over it.
    return totalsFromRows(storedRows());
}

bool RoundHistory::repairTotals(int slots) {
    // The rows read so far by the pieces before this one.
    static int nextSlot = 0;
    static std::map<int64_t, HistoryRound> rows;
    HistoryTotals t;
    // Checked on each call, so a round appended between two pieces ends the repair and the rows
    // gathered so far are dropped. `t` serves only for this test.
    if (decodeTotals(store()->getStringForKey(kTotalsKey), t)) {
        nextSlot = 0;
        rows.clear();
        return true;
    }
    // At least one slot is read even for zero or negative `slots`, so repeated calls do finish.
    // With 300 a call, the pieces end at 300, 600, 900 and 1000, and the fourth call stores the
    // totals.
    for (const int end = std::min(kKeptRounds, nextSlot + std::max(1, slots)); nextSlot < end; ++nextSlot) {
        const std::string text = store()->getStringForKey(kRowKeyPrefix + std::to_string(nextSlot));
        HistoryRound round;
        if (!text.empty() && decode(text, round) && (round.number - 1) % kKeptRounds == nextSlot)
            rows[round.number] = round;
    }
    if (nextSlot < kKeptRounds) return false;
    // Written, not flushed: the next commit keeps it, and a loss only means reading the rows again.
    store()->setStringForKey(kTotalsKey, encodeTotals(totalsFromRows(rows)));
    // Back to the start, so that totals damaged later are rebuilt from a fresh reading.
    nextSlot = 0;
    rows.clear();
    return true;
}

HistoryTotals RoundHistory::totalsFromRows(const std::map<int64_t, HistoryRound>& rows) {
    HistoryTotals t;
    if (rows.empty()) return t;
    // The map is ordered by number, so its last key is the newest round. With 2500 as the newest,
    // only rows 1501 to 2500 are added up; a lower number is a leftover in a slot that a later
    // round should have taken.
    t.rounds = rows.rbegin()->first;
    for (const auto& entry : rows)
        if (entry.first > t.rounds - kKeptRounds) add(t, entry.second);
    return t;
}

std::vector<HistoryRound> RoundHistory::rounds() {
    const int64_t newest = totals().rounds;
    std::vector<HistoryRound> kept;
    // The map yields the rows by ascending number, which makes the result oldest first. Rows
    // numbered above the totals' count are left out too.
    for (const auto& entry : storedRows())
        if (entry.first <= newest && entry.first > newest - kKeptRounds) kept.push_back(entry.second);
    return kept;
}

HistoryRound RoundHistory::append(const FinishedRound& round) {
    HistoryTotals t = totals();
    HistoryRound r;
    r.number = t.rounds + 1;
    r.playedAt = isoTime(now());
    r.kind = round.kind;
    // A day of the wrong shape is stored as empty, and negative values below become 0, because
    // decode would refuse the whole row for either.
    r.day = isDay(round.day) ? round.day : std::string();
    r.score = std::max(0, round.score);
    r.phase = std::max(0, round.phase);
    r.turns = std::max(0, round.turns);
    r.seconds = std::max(0, round.seconds);
    r.groupsCleared = std::max(0, round.groupsCleared);
    r.largestGroup = std::max(0, round.largestGroup);

    t.rounds = r.number;
    add(t, r);
    // Both values are set before the caller flushes. A row stored without its totals would be
    // overwritten by the next append, which would hand out the same number again.
    store()->setStringForKey(rowKey(r.number), encode(r));
    store()->setStringForKey(kTotalsKey, encodeTotals(t));
    return r;
}

std::string RoundHistory::toJson(const std::vector<HistoryRound>& rounds) {
    std::string out = "[";
    for (size_t i = 0; i < rounds.size(); ++i) {
        const HistoryRound& r = rounds[i];
        out += i ? ",\n  {" : "\n  {";
        out += "\"number\": " + std::to_string(r.number) + ", \"playedAt\": ";
        appendJsonString(out, r.playedAt);
        out += ", \"kind\": ";
        appendJsonString(out, kindName(r.kind));
        out += ", \"day\": ";
        if (r.day.empty())
            out += "null";
        else
            appendJsonString(out, r.day);
        // The phase is stored as an index from 0 and written out counted from 1.
        out += ", \"score\": " + std::to_string(r.score) + ", \"phase\": " + std::to_string(r.phase + 1) +
               ", \"turns\": " + std::to_string(r.turns) + ", \"seconds\": " + std::to_string(r.seconds) +
               ", \"groupsCleared\": " + std::to_string(r.groupsCleared) +
               ", \"largestGroup\": " + std::to_string(r.largestGroup) + "}";
    }
    out += rounds.empty() ? "]\n" : "\n]\n";
    return out;
}
