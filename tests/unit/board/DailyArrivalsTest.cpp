// A daily round's arrivals come from the day and the turn's number only: not from the seed, nor
// from the draws of sounds and effects in between, nor from when in a step the finger touched.
#include "Classes/Data/DailyRound.h"
#include "Classes/Game/GameItem.h"
#include "engine/base/RandomStream.h"
#include "tests/unit/board/BoardFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace board_test;

namespace {

struct Arrival {
    int type, colorID, orbitIndex;
    bool operator==(const Arrival&) const = default;
};

struct DailyRun {
    // The items circling the rim after the opening and after every turn end.
    std::vector<std::vector<Arrival>> arrivals;
    unsigned long long hash = 0;
};

std::vector<Arrival> orbiting(const GameField* board) {
    std::vector<Arrival> items;
    for (const GameItem* item : board->flyingItems)
        items.push_back({item->type, item->colorID, item->orbitIndex});
    return items;
}

// `day` empty: a normal round on lrand48. `waitFrames` and `noise` stand for when the player
// touched and for the draws of sounds and effects between the turns.
DailyRun play(const std::string& day, long seed, int waitFrames, int noise) {
    BoardWorld world;
    srand48(seed);
    GameField* board = world.makeBoard();
    if (!day.empty()) {
        board->onTurnEnd = [day](int turn) { eng::RandomStream::key(daily::streamKey(day, turn)); };
        eng::RandomStream::key(daily::streamKey(day, 0));
    }
    restartRound(board);
    DailyRun run;
    run.arrivals.push_back(orbiting(board));
    for (int turn = 0; turn < 25 && board->getLifes() > 0; ++turn) {
        for (int i = 0; i < noise; ++i)
            lrand48();
        TurnInput input;
        input.waitFrames = waitFrames;
        input.haltAfter = turn % 3 == 0 ? 12 : -1;
        input.redirect = turn % 6 == 0 ? 1 : -1;
        EXPECT_TRUE(playTurn(world, board, input)) << turn;
        run.arrivals.push_back(orbiting(board));
    }
    run.hash = hashBoard(board);
    eng::RandomStream::release();
    return run;
}

TEST(DailyArrivals, TheSameDayAndTurnsGiveTheSameArrivalsWhateverTheSeedAndTiming) {
    const DailyRun first = play("2027-01-01", 1, 0, 0);
    const DailyRun second = play("2027-01-01", 987654, 1, 7);
    ASSERT_GT(first.arrivals.size(), 5u);
    EXPECT_EQ(first.arrivals, second.arrivals);
    EXPECT_EQ(first.hash, second.hash);
}

TEST(DailyArrivals, AnotherDayGetsOtherArrivals) {
    const DailyRun first = play("2027-01-01", 1, 0, 0);
    const DailyRun other = play("2027-01-02", 1, 0, 0);
    EXPECT_NE(first.arrivals, other.arrivals);
}

TEST(DailyArrivals, ANormalRoundStillFollowsTheSeed) {
    EXPECT_EQ(play("", 5, 0, 0).arrivals, play("", 5, 0, 0).arrivals);
    EXPECT_NE(play("", 5, 0, 0).arrivals, play("", 6, 0, 0).arrivals);
    EXPECT_NE(play("", 5, 0, 0).arrivals, play("", 5, 0, 3).arrivals);
}

} // namespace
