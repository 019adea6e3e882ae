// A process that saves rounds in a loop is killed at random moments; every next start must
// restore a whole round that was saved, or start fresh, and never read a torn file.
#include "tests/unit/scene/RoundTestSupport.h"

#include "Classes/Game/GameItem.h"
#include "scene/SavedGame.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace round_test;

// Round k: its text differs from every other round's in the values and in the number of items,
// so a mix of two rounds or a cut file can never pass for a whole one.
SavedGame roundNumber(int k) {
    SavedGame g;
    g.revivalUsed = k % 2 == 1;
    g.lives = 1 + k % 4;
    g.score = k;
    g.bonusPoints = 3 * k;
    g.gravityWaves = k % 6;
    g.nextHandScore = 80 + k;
    for (int i = 0; i < k % 7; ++i)
        g.flying.push_back({ItemType::Planet, i % 4, (5 * i + k) % 96});
    for (int i = 0; i < 1 + k % 40; ++i)
        g.resting.push_back(
            {i % 3 == 0 ? ItemType::Asteroid : ItemType::Planet, i % 4, 1 + i / 11, 1 + i % 11});
    return g;
}

void setBoard(GameScene* scene, const SavedGame& g) {
    GameField* board = scene->getGameField();
    board->clear();
    fieldsOf(scene)._revivalUsed = g.revivalUsed;
    board->lives = g.lives;
    board->score = static_cast<float>(g.score);
    fieldsOf(scene)._bonusPoints = g.bonusPoints;
    board->gravityWaves = g.gravityWaves;
    fieldsOf(scene)._nextHandScore = g.nextHandScore;
    for (const SavedGame::Flying& f : g.flying) {
        GameItem* item = board->addGameItem(board->outline[static_cast<size_t>(f.orbitIndex)], false);
        item->orbitIndex = f.orbitIndex;
        item->setType(f.type);
        item->setColorID(f.colorID);
        board->flyingItems.push_back(item);
    }
    for (const SavedGame::Resting& r : g.resting)
        board->addStaticGameItem(r.type, r.colorID,
                                 eng::Vec2(static_cast<float>(r.x), static_cast<float>(r.y)), false);
    eng::AutoreleasePool::getInstance()->clear();
}

class SavedGameCrashTest : public RoundTest {};

TEST_F(SavedGameCrashTest, KilledSaverLeavesAWholeSavedRoundOrNone) {
#if defined(__SANITIZE_ADDRESS__)
    // Each restart builds the whole scene, which the sanitizers slow tenfold; the plain build
    // makes the full count, this one checks the same reads under the sanitizers.
    constexpr int kKills = 60;
#else
    constexpr int kKills = 500;
#endif
    std::mt19937 rng(20261224);
    int next = 0;     // the round the next saver starts with
    int restored = 0; // starts that restored a round
    ASSERT_NE(launch(), nullptr);
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The child saves with the scene it inherits, through its own connection to the store.
        eng::UserDefault::destroyInstance();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            eng::setLogSink([](eng::LogLevel, const std::string&) {});
            const int ready = -1;
            if (write(fds[1], &ready, sizeof ready) != (ssize_t)sizeof ready) _exit(3);
            for (int k = next; k < next + 1000000; ++k) {
                setBoard(scene, roundNumber(k));
                scene->save();
                if (write(fds[1], &k, sizeof k) != (ssize_t)sizeof k) _exit(3);
            }
            _exit(0);
        }
        close(fds[1]);
        int value = 0;
        ASSERT_EQ(read(fds[0], &value, sizeof value), (ssize_t)sizeof value);
        // The kill lands a few saves in (none, in a quarter of the rounds), at any point of a save.
        int lastReported = -1;
        for (int saves = std::uniform_int_distribution<int>(0, 3)(rng); saves > 0; --saves) {
            ASSERT_EQ(read(fds[0], &value, sizeof value), (ssize_t)sizeof value);
            lastReported = value;
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "saver ended on its own at round " << round;
        while (read(fds[0], &value, sizeof value) == (ssize_t)sizeof value)
            lastReported = value;
        close(fds[0]);

        warnings.clear();
        ASSERT_NE(relaunch(), nullptr);
        ASSERT_TRUE(warnings.empty()) << "round " << round << ": " << warnings.front();
        if (fieldsOf(scene)._restartOnStart) {
            // Fresh: only possible before the first save of all completed.
            ASSERT_EQ(restored, 0) << "round " << round;
            ASSERT_FALSE(settings()->getBoolForKey("has_unfinished_game"));
        } else {
            ++restored;
            const int r = static_cast<int>(board->getScore());
            // The last save reported, or the one after it that completed just before the kill.
            ASSERT_GE(r, std::max(lastReported, next - 1)) << "round " << round;
            ASSERT_LE(r, std::max(lastReported, next - 1) + 1) << "round " << round;
            ASSERT_EQ(savedGame(), roundNumber(r).encode()) << "round " << round;
            scene->save();
            ASSERT_EQ(savedGame(), roundNumber(r).encode()) << "round " << round;
            next = r + 1;
        }
        if (lastReported >= next) next = lastReported + 1;
    }
    EXPECT_GT(restored, kKills / 2);
}

} // namespace
