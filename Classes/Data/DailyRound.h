#pragma once
// The daily round: one round a UTC day, the same for every player. Its day ("YYYY-MM-DD"), the
// keys of the draws that shape it (one per turn, from the day and the turn's number only), and
// the day this run plays (the command line's or the page's date, else the clock's).
#include <cstdint>
#include <string>

namespace daily {

// True for a real calendar date written exactly "YYYY-MM-DD", years 1970 … 9999.
bool isValidDay(const std::string& day);
// The valid day `days` days after `day` (before, when negative); "" for an invalid day.
std::string shiftDay(const std::string& day, int days);
// The UTC day of a moment in seconds since 1970.
std::string dayOf(long long seconds);
// The day this run plays: the one set with setToday, else the UTC day of the clock.
std::string today();
// "" goes back to the clock; an invalid day is refused (false) and changes nothing.
bool setToday(const std::string& day);
// The day set with setToday, "" when the clock's day is used.
std::string todaySetting();

// The key of the draws of turn `turn` of the day's round (0: the opening, before any turn ends).
uint64_t streamKey(const std::string& day, int turn);

// The day as one number, YYYYMMDD (for the saved round), and back; 0 / "" when not a valid day.
int dayNumber(const std::string& day);
std::string dayFromNumber(int number);

// 1234567 → "1,234,567": the way a daily result is shown and shared.
std::string withThousands(int n);

// The command line asked for the day's round at launch (--daily).
void requestStartOnLaunch(bool start);
bool isStartOnLaunchRequested();

// The lives every daily round starts with; no start bonuses are added. With two, the automatic
// player's median daily round lasts about three minutes of game time (21 days: 1 life 160 s,
// 2 lives 185 s, 3 lives 196 s).
constexpr int kLives = 2;

} // namespace daily
