#pragma once
// The board test fixture: a fresh world with one 520-point board (cells of 40 points).
#include "tests/support/BoardWorld.h"
#include <gtest/gtest.h>
#include <string>

namespace board_test {

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new BoardWorld();
        board = world->makeBoard();
        world->events.clear();
    }
    void TearDown() override {
        delete world;
        world = nullptr;
        board = nullptr;
    }

    void step(int frames = 1) { world->step(frames); }
    int count(const std::string& name) const { return world->count(name); }

    BoardWorld* world = nullptr;
    GameField* board = nullptr;
};

} // namespace board_test
