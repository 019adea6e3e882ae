// The daily round's days and the keys of its draws.
#include "Classes/Data/DailyRound.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>

namespace {

// The accepted range runs from 1970 to 9999. The leap days follow the Gregorian rule: 2000 divides
// by 400 and has a February 29, while 1900 divides only by 100 and has none.
TEST(DailyRoundTest, OnlyRealDaysWrittenExactlyAreDays) {
    for (const char* day : {"2027-01-01", "2024-02-29", "2000-02-29", "1970-01-01", "9999-12-31"})
        EXPECT_TRUE(daily::isValidDay(day)) << day;
    for (const char* day : {"", "2027-1-01", "2027-01-1", "2027/01/01", "2027-13-01", "2027-00-10",
                            "2027-01-00", "2027-02-29", "1900-02-29", "2023-04-31", "1969-12-31",
                            "2027-01-01 ", " 2027-01-01", "+027-01-01", "2027-01-0x", "20270101"})
        EXPECT_FALSE(daily::isValidDay(day)) << day;
}

TEST(DailyRoundTest, DaysShiftAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* day;
        int shift;
        const char* expected;
    };
    // A shift that leaves the valid range, or starts from text that is no day, gives an empty
    // string. 365 days from 2027-01-01 land exactly on the next New Year because 2027 is no leap
    // year.
    for (const Case& c : {Case{"2026-12-31", 1, "2027-01-01"}, Case{"2027-01-01", -1, "2026-12-31"},
                          Case{"2024-02-28", 1, "2024-02-29"}, Case{"2023-02-28", 1, "2023-03-01"},
                          Case{"2027-01-01", 365, "2028-01-01"}, Case{"1970-01-01", -1, ""},
                          Case{"9999-12-31", 1, ""}, Case{"bad", 1, ""}})
        EXPECT_EQ(daily::shiftDay(c.day, c.shift), c.expected) << c.day << " " << c.shift;
    EXPECT_EQ(daily::dayOf(0), "1970-01-01");
    EXPECT_EQ(daily::dayOf(1798761599), "2026-12-31"); // one second before 2027 in UTC
    EXPECT_EQ(daily::dayOf(1798761600), "2027-01-01");
    EXPECT_EQ(daily::dayFromNumber(daily::dayNumber("2027-03-04")), "2027-03-04");
    // 20270230 would be February 30, so the number is checked as a day and not just cut into
    // digits.
    EXPECT_EQ(daily::dayFromNumber(20270230), "");
    for (auto [n, text] :
         {std::pair{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45678, "-45,678"}})
        EXPECT_EQ(daily::withThousands(n), text);
}

TEST(DailyRoundTest, TheDayCanBeSetAndABadDayIsRefused) {
    EXPECT_TRUE(daily::setToday("2027-05-06"));
    EXPECT_EQ(daily::today(), "2027-05-06");
    // A refused day must leave the one set before in force.
    EXPECT_FALSE(daily::setToday("2027-05-32"));
    EXPECT_EQ(daily::today(), "2027-05-06");
    EXPECT_TRUE(daily::setToday(""));
    EXPECT_TRUE(daily::isValidDay(daily::today()));
}

TEST(DailyRoundTest, EachDayAndTurnHasAKeyOfItsOwn) {
    // Three days of 50 turns give 150 keys. The set drops duplicates, so a single collision, even
    // one hidden in the bits above the mask, would make it smaller.
    std::set<uint64_t> keys;
    for (const char* day : {"2027-01-01", "2027-01-02", "2028-01-01"})
        for (int turn = 0; turn < 50; ++turn)
            keys.insert(daily::streamKey(day, turn) & 0xffffffffffffull); // the stream takes 48 bits
    EXPECT_EQ(keys.size(), 150u);
    EXPECT_EQ(daily::streamKey("2027-01-01", 7), daily::streamKey("2027-01-01", 7));
}

} // namespace
