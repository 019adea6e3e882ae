/*
 * Plays whole turns through playTurn, restarting the round whenever the lives run out. One test
 * runs a fixed script twice, each time in a new world with the same seed, and compares the results
 * with each other and with a pinned hash. The other feeds 1500 turns of random input, checks the
 * board after each, and finally counts the nodes left in the scene.
 */
#include "tests/unit/board/BoardFixture.h"
#include <algorithm>
#include <cstdio>
#include <random>

using namespace board_test;

namespace {

// A fixed script: the same inputs every run.
TurnInput scriptedInput(int turn) {
    // Turn 9 waits (9 % 7) × 5 = 10 frames, has no boost, halts after 10 + 1 × 9 = 19 frames and
    // redirects with (9 / 3) % 4 = 3. Turn 12 is even, so it halts but keeps -1.
    TurnInput input;
    input.waitFrames = (turn % 7) * 5;
    input.boost = turn % 5 == 2;
    if (turn % 3 == 0) {
        input.haltAfter = 10 + (turn % 4) * 9;
        input.redirect = turn % 2 == 1 ? (turn / 3) % 4 : -1;
    }
    return input;
}

struct ScriptResult {
    unsigned long long hash;
    float score;
    int lives;
    int rounds;
};

ScriptResult runScript(int turns) {
    BoardWorld world;
    // Seeded before the board is made, so that all draws of a run start from the same point,
    // whatever an earlier run has used up.
    srand48(424242);
    GameField* board = world.makeBoard();
    restartRound(board);
    int rounds = 1;
    for (int turn = 0; turn < turns; ++turn) {
        EXPECT_TRUE(playTurn(world, board, scriptedInput(turn))) << turn;
        if (board->getLifes() <= 0) {
            restartRound(board);
            ++rounds;
        }
    }
    return {hashBoard(board), board->getScore(), board->getLifes(), rounds};
}

} // namespace

TEST(BoardSimulation, ScriptedSeededRunIsReproducible) {
    const ScriptResult first = runScript(60);
    const ScriptResult second = runScript(60);
    EXPECT_EQ(first.hash, second.hash);
    // Compared exactly, with no tolerance: the same operations in the same order must give the
    // same float.
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.lives, second.lives);
    EXPECT_EQ(first.rounds, second.rounds);
    // Pinned: a change here means a rule, a random draw or their order changed.
    EXPECT_EQ(first.hash, 14429416512220899177ull)
        << "score " << first.score << " lives " << first.lives << " rounds " << first.rounds;
}

TEST(BoardSimulation, LongRandomPlayKeepsTheBoardConsistent) {
    BoardWorld world;
    srand48(7);
    // A generator of its own, so that choosing an input takes no number from the sequence the game
    // draws from.
    std::mt19937 inputs(11);
    GameField* board = world.makeBoard();
    // Short steps (as in a late phase) so that many turns fit into a few seconds.
    auto newRound = [board] {
        restartRound(board);
        board->baseStepDuration = board->stepDuration = 0.05f;
    };
    newRound();
    int rounds = 1, combinations = 0;
    const int turns = 1500;
    for (int turn = 0; turn < turns; ++turn) {
        TurnInput input;
        input.waitFrames = static_cast<int>(inputs() % 12);
        input.boost = inputs() % 4 == 0;
        if (inputs() % 2 == 0) {
            input.haltAfter = static_cast<int>(inputs() % 30);
            input.redirect = inputs() % 3 == 0 ? -1 : static_cast<int>(inputs() % 4);
        }
        // Stops at the first bad turn, because the turns after it would start from a broken board.
        ASSERT_TRUE(playTurn(world, board, input)) << turn;
        const std::string problems = checkConsistency(board);
        ASSERT_EQ(problems, "") << "turn " << turn;
        ASSERT_EQ(board->gameState, GameState::Orbit);
        if (inputs() % 10 == 0) board->spawnHand();
        // A number is drawn here only while there is a hand, so the inputs that follow depend on
        // the play. Swapping the two conditions would give a different run.
        if (board->hand && inputs() % 3 == 0) {
            board->hand->removeFromParent();
            board->hand = nullptr;
        }
        if (board->getLifes() <= 0) {
            newRound();
            ++rounds;
        }
    }
    combinations = world.count("planetCombination");
    std::printf("random play: %d turns, %d rounds, %d combinations, %d hands collected\n", turns, rounds,
                combinations, world.count("handCollected"));
    // Without a lost round and a combination the run would have missed the very code it is meant
    // to exercise.
    EXPECT_GT(rounds, 1);
    EXPECT_GT(combinations, 0);

    // Nothing piles up: trails, labels, bursts and death lines remove themselves.
    board->gameState = GameState::Orbit;
    world.step(600);
    size_t transient = 0;
    for (eng::Node* child : board->contentNode->getChildren()) {
        const bool item = child->getTag() == GameField::kItemTag;
        const bool indicator = std::find(board->deadIndicators.begin(), board->deadIndicators.end(), child) !=
                               board->deadIndicators.end();
        if (!item && !indicator && child != board->linesSprite && child != board->hand.get()) ++transient;
    }
    // An orbiting item keeps one trail per step alive for half a second.
    const size_t trailsPerItem = static_cast<size_t>(0.5f / board->stepDuration) + 2;
    // With a step of 0.25 s an item may have 0.5 / 0.25 + 2 = 4 trails, so three items allow 13
    // nodes.
    EXPECT_LE(transient, trailsPerItem * board->flyingItems.size() + 1);
}
