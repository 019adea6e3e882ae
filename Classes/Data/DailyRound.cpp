/*
 * Does the date arithmetic behind the daily round and derives the random keys of its turns. Day
 * text goes through parse, becomes a count of days since 1970-01-01, and returns to text through
 * fromDays, which answers "" outside the years 1970 … 9999. A day set with setToday is shared
 * state that today prefers to the clock; the launch request is a plain flag kept beside it.
 */
#include "Classes/Data/DailyRound.h"

#include <cstdio>
#include <ctime>

namespace daily {

namespace {

std::string todayOverride;
bool startOnLaunch = false;

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 … 12, as it indexes the table; parse tests the month before it calls this.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool parse(const std::string& day, int& y, int& m, int& d) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (day[i] < '0' || day[i] > '9') return false;
    y = std::stoi(day.substr(0, 4));
    m = std::stoi(day.substr(5, 2));
    d = std::stoi(day.substr(8, 2));
    return y >= 1970 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long toDays(int y, int m, int d) {
    // Years here start in March, so a leap day comes last and shifts no later month: 2024-02-29
    // counts in year 2023.
    y -= m <= 2;
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    // Counted from March, five months in a row hold 153 days; April gives (153 * 1 + 2) / 5 = 31
    // days before it.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string fromDays(long long z) {
    z += 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    if (y < 1970 || y > 9999) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

bool isValidDay(const std::string& day) {
    int y, m, d;
    return parse(day, y, m, d);
}

std::string shiftDay(const std::string& day, int days) {
    int y, m, d;
    if (!parse(day, y, m, d)) return "";
    return fromDays(toDays(y, m, d) + days);
}

std::string dayOf(long long seconds) {
    // Rounds down before 1970 too: second -1 gives day -1, where plain division would give day 0.
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return fromDays(days);
}

std::string today() {
    if (!todayOverride.empty()) return todayOverride;
    return dayOf(static_cast<long long>(std::time(nullptr)));
}

bool setToday(const std::string& day) {
    if (!day.empty() && !isValidDay(day)) return false;
    todayOverride = day;
    return true;
}

std::string todaySetting() {
    return todayOverride;
}

uint64_t streamKey(const std::string& day, int turn) {
    // FNV-1a over the day's text, then mixed with the turn: neighbouring days and turns give
    // unrelated streams.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : day) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    // Mixing the turn by itself first spreads small turn numbers over all 64 bits before they meet
    // the day's hash.
    return mix(h ^ mix(static_cast<uint64_t>(static_cast<uint32_t>(turn))));
}

int dayNumber(const std::string& day) {
    int y, m, d;
    if (!parse(day, y, m, d)) return 0;
    return y * 10000 + m * 100 + d;
}

std::string dayFromNumber(int number) {
    if (number <= 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", number / 10000, number / 100 % 100, number % 100);
    // Digits alone prove nothing: 20240231 prints as 2024-02-31 and is refused here.
    return isValidDay(text) ? std::string(text) : std::string();
}

std::string withThousands(int n) {
    // Widened first, since the lowest int has no positive counterpart in int.
    const std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : static_cast<long long>(n));
    std::string text;
    if (n < 0) text.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: for 1234567 before index 1 and
        // index 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

void requestStartOnLaunch(bool start) {
    startOnLaunch = start;
}

bool isStartOnLaunchRequested() {
    return startOnLaunch;
}

} // namespace daily
