// Board costs on the busiest moments of play: a turn end on a full board, one frame with 96 items
// in flight, and how many whole turns a headless seeded simulation plays per second.
#include "tests/support/BoardWorld.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace board_test;

namespace {

// Every inner cell holds a planet, coloured so that no two side neighbours match (no group
// forms), with a few specials among them so that they act too.
void fillInnerCells(GameField* board) {
    for (int x = 1; x <= 11; ++x)
        for (int y = 1; y <= 11; ++y)
            board->addStaticGameItem(ItemType::Planet, (x + 2 * y) % 4, eng::Vec2(x, y), false);
}

void BM_TurnEndOnFullBoard(benchmark::State& state) {
    BoardWorld world;
    GameField* board = world.makeBoard();
    for (auto _ : state) {
        state.PauseTiming();
        board->clear();
        fillInnerCells(board);
        // Two same-coloured rows of six make two combinations.
        for (int x = 1; x <= 6; ++x) {
            board->occupancy.erase(eng::Vec2(x, 3));
            board->addStaticGameItem(ItemType::Planet, 1, eng::Vec2(x, 3), false);
        }
        board->stoppedItems = {board->getItemForGridPos(eng::Vec2(9, 9))};
        board->gameState = GameState::TurnEndRequested;
        board->stepTimer = board->stepDuration;
        state.ResumeTiming();
        board->update(1.f / 60);
        state.PauseTiming();
        world.step(80); // let the destructions finish outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TurnEndOnFullBoard)->Unit(benchmark::kMicrosecond);

// 96 items on the two outline laps (two per rim cell), launched; each iteration is one frame with
// a movement step in it, rebuilt whenever the flight is over.
void BM_FrameWith96FlyingItems(benchmark::State& state) {
    BoardWorld world;
    GameField* board = world.makeBoard();
    auto rebuild = [&] {
        board->clear();
        for (int i = 0; i < 96; ++i)
            addOrbiting(board, i, ItemType::Planet, i % 4);
        requestLaunch(board);
        world.step(2);
    };
    rebuild();
    for (auto _ : state) {
        if (board->gameState != GameState::Flight || board->flyingItems.size() < 80) {
            state.PauseTiming();
            rebuild();
            state.ResumeTiming();
        }
        board->stepTimer = board->stepDuration;
        world.step();
    }
}
BENCHMARK(BM_FrameWith96FlyingItems)->Unit(benchmark::kMicrosecond);

// Same frame, without a movement step (drawing interpolation and timers only).
void BM_OrbitFrameWith96Items(benchmark::State& state) {
    BoardWorld world;
    GameField* board = world.makeBoard();
    for (int i = 0; i < 96; ++i)
        addOrbiting(board, i, ItemType::Planet, i % 4);
    world.step(20);
    for (auto _ : state)
        world.step();
}
BENCHMARK(BM_OrbitFrameWith96Items)->Unit(benchmark::kMicrosecond);

// Whole turns of a seeded headless game (launch, flight, sometimes a halt and a swipe, the turn
// end), at 1/60 s frames.
void BM_SimulatedTurns(benchmark::State& state) {
    BoardWorld world;
    srand48(5);
    GameField* board = world.makeBoard();
    restartRound(board);
    int turn = 0;
    for (auto _ : state) {
        TurnInput input;
        input.waitFrames = 2;
        if (turn % 3 == 0) {
            input.haltAfter = 20;
            input.redirect = turn % 4;
        }
        playTurn(world, board, input);
        if (board->getLifes() <= 0) restartRound(board);
        ++turn;
    }
    state.SetItemsProcessed(turn);
}
BENCHMARK(BM_SimulatedTurns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
