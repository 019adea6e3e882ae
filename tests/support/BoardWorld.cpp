/*
 * Sets up a game board without its real assets and drives it through turns, so that tests can
 * replay and compare rounds. Constructing a BoardWorld resets the process state, fixes the random
 * seed, loads a small phase table and starts recording named events. The helpers then change the
 * board's state directly and step frames, and they recognise the end of a turn by a new "roundEnd"
 * in the recorded events. A board's state can be reduced to a hash for comparison or checked for
 * contradictions between its occupied cells and its flying items.
 */
#include "tests/support/BoardWorld.h"
#include "engine/base/RandomStream.h"
#include "Classes/Data/EventCollector.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/Phases.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <unistd.h>

namespace board_test {

namespace {

struct Picture {
    const char* path;
    int width, height;
};
const Picture kPictures[] = {
    {"assets/sprites/gamefield.png", 100, 100},    {"assets/sprites/trail.png", 10, 10},
    {"assets/sprites/deadIndicator.png", 20, 20},  {"assets/sprites/deathLine.png", 10, 40},
    {"assets/sprites/hand.png", 10, 20},           {"assets/effects/gammaRayBurst.png", 32, 32},
    {"assets/effects/gammaRay.png", 8, 8},         {"assets/effects/supernovaDistortion.png", 40, 40},
    {"assets/effects/supernovaShine.png", 20, 20}, {"assets/effects/blackholeSpiral.png", 25, 25},
    {"assets/effects/particle.png", 4, 4},
};
const char* const kFrames[] = {"tile_1.png",    "tile_2.png",     "tile_3.png",
                               "tile_4.png",    "tile_stone.png", "tile_stone_1.png",
                               "supernova.png", "black.png",      "gammaray.png"};
// Only these names reach the events list, so count() gives 0 for any other. Without "roundEnd",
// runUntilTurnEnd and playTurn would run to their frame limits.
const char* const kRecordedEvents[] = {
    "game_score_changed", "game_life_changed", "game_gravityWaves_changed", "game_phase_changed", "roundEnd",
    "planetCombination",  "handCollected",     "unlockablesChanges",        "cosmicEventStarted"};

} // namespace

// Builds thirteen phases that start 100 points apart, each with a slightly shorter turn: the first
// has minScore 0 and turnTime 0.25, the last minScore 1200 and turnTime 0.13. Probabilities and
// patterns are the same in each, so only score and pace tell the phases apart.
std::string testPhasesXml() {
    std::ostringstream xml;
    xml << "<phases>";
    for (int i = 0; i < 13; ++i) {
        xml << "<phase minScore=\"" << i * 100 << "\" turnTime=\"" << 0.25 - 0.01 * i << "\">"
            << "<asteroidProbability>1</asteroidProbability><blackholeProbability>0.5</blackholeProbability>"
            << "<gammarayburstProbability>0.5</gammarayburstProbability>"
            << "<supernovaProbability>0.5</supernovaProbability>"
            << "<patterns><pattern probability=\"2\">0:c1 1:c1 2:c2 6:a</pattern>"
            << "<pattern probability=\"1\">0:c1 2:c2 4:c3 9:r</pattern></patterns></phase>";
    }
    xml << "</phases>";
    return xml.str();
}

// The order matters: the reset comes first so that it does not undo what follows, and the settings
// path is set before the tables are initialised, so that they do not start on another store. The
// fixed seed makes draws from the drand48 family repeat from one world to the next.
BoardWorld::BoardWorld() : _folder("lumora-board", true) {
    lumora_test::resetProcessState();
    srand48(20261223);
    storePath = _folder.file("settings.sqlite");
    eng::UserDefault::setStorePath(storePath);
    Unlockables::getInstance()->init();
    EventCollector::getInstance()->init();
    Phases::getInstance()->loadFromString(testPhasesXml());

    for (const char* name : kFrames)
        lumora_test::addFrame(name, 64, 64, 1, 1);
    for (const Picture& picture : kPictures)
        lumora_test::addPicture(picture.path, picture.width, picture.height);

    scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    for (const char* name : kRecordedEvents) {
        // The listener keeps its own copy of the name. It also holds a pointer to this world, so
        // the world must outlive any dispatch that reaches it.
        const std::string eventName = name;
        dispatcher->addCustomEventListener(
            eventName, [this, eventName](eng::EventCustom*) { events.push_back(eventName); });
    }
}

BoardWorld::~BoardWorld() {
    lumora_test::resetProcessState();
}

GameField* BoardWorld::makeBoard(float side) {
    GameField* board = GameField::create();
    scene->addChild(board);
    board->setContentSize(eng::Size(side, side));
    return board;
}

void BoardWorld::step(int frames) {
    lumora_test::stepFrames(frames);
}

// Counts from the round ends already recorded, so earlier turns do not stop it. A result equal to
// maxFrames is ambiguous: the turn may have ended on the last frame or not at all, and
// count("roundEnd") tells which.
int BoardWorld::runUntilTurnEnd(int maxFrames) {
    const int before = count("roundEnd");
    int frames = 0;
    while (frames < maxFrames && count("roundEnd") == before) {
        step();
        ++frames;
    }
    return frames;
}

int BoardWorld::count(const std::string& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}

// Puts an item straight into orbit, bypassing the spawn patterns. The index must lie within the
// board's outline, as it is not checked, and orbitIndex has to match the cell the item is placed
// on.
GameItem* addOrbiting(GameField* board, int outlineIndex, int type, int colour) {
    GameItem* item = board->addGameItem(board->outline[static_cast<size_t>(outlineIndex)], false);
    item->orbitIndex = outlineIndex;
    item->state = ItemState::Orbiting;
    item->setType(type);
    item->setColorID(colour);
    board->flyingItems.push_back(item);
    return item;
}

// Searches the first 48 outline cells at most and returns -1 for a cell not among them, so check
// the result before passing it to addOrbiting.
int outlineIndexOf(const GameField* board, const eng::Vec2& cell) {
    for (size_t i = 0; i < 48 && i < board->outline.size(); ++i)
        if (board->outline[i] == cell) return static_cast<int>(i);
    return -1;
}

// Only places the request; the frames stepped afterwards carry it out.
void requestLaunch(GameField* board) {
    board->calcErrorOffset();
    board->gameState = GameState::LaunchRequested;
}

void endTurnNow(BoardWorld& world, GameField* board) {
    board->gameState = GameState::TurnEndRequested;
    // A full step timer lets the request be taken up in the single frame stepped below, without
    // waiting out the rest of the step.
    board->stepTimer = board->stepDuration;
    world.step();
}

// Folds the counters, the phase, the state and each item into one number. Order counts: the same
// flying items listed in a different order give a different hash. Cell coordinates are cut to
// whole numbers, and empty occupancy entries are skipped.
unsigned long long hashBoard(const GameField* board) {
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&h](long long v) {
        // Takes the low byte first, whatever the machine's byte order: 0x0102 goes in as 02, 01
        // and then six zero bytes.
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<unsigned long long>(v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<long long>(board->getScore()));
    mix(board->getLifes());
    mix(board->getNumberGravityWaves());
    mix(board->getCurrentPhase());
    mix(board->gameState);
    for (const auto& [cell, item] : board->occupancy) {
        if (!item) continue;
        mix(static_cast<long long>(cell.x));
        mix(static_cast<long long>(cell.y));
        mix(item->type);
        mix(item->colorID);
    }
    for (const GameItem* item : board->flyingItems) {
        mix(static_cast<long long>(item->gridPos.x));
        mix(static_cast<long long>(item->gridPos.y));
        mix(item->type);
        mix(item->colorID);
        mix(item->orbitIndex);
        mix(item->state);
    }
    return h;
}

// Returns an empty string when the board is consistent, otherwise every problem found, joined
// together. An item must be either listed on a cell or flying, not both, and only once in its
// list; its position must be on the grid and its parent the board's content node.
std::string checkConsistency(const GameField* board) {
    std::ostringstream problems;
    std::set<const GameItem*> listed;
    for (const auto& [cell, item] : board->occupancy) {
        if (!item) continue;
        if (!listed.insert(item).second) problems << "item listed twice; ";
        if (item->gridPos != cell) problems << "listed item not on its cell; ";
        if (!board->isGridPosValid(cell)) problems << "listed cell off the grid; ";
        if (item->getParent() != board->contentNode) problems << "listed item not on the board; ";
        if (std::find(board->flyingItems.begin(), board->flyingItems.end(), item) != board->flyingItems.end())
            problems << "item both flying and listed; ";
    }
    std::set<const GameItem*> flying;
    for (const GameItem* item : board->flyingItems) {
        if (!flying.insert(item).second) problems << "item flying twice; ";
        if (item->getParent() != board->contentNode) problems << "flying item not on the board; ";
        if (!board->isGridPosValid(item->gridPos)) problems << "flying item off the grid; ";
    }
    return problems.str();
}

// Plays one turn from launch to "roundEnd" and returns false if that does not come within 3000
// frames. The input may hold a finger down for the whole turn, or halt the flight and then
// redirect it.
bool playTurn(BoardWorld& world, GameField* board, const TurnInput& input) {
    world.step(input.waitFrames);
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    eng::RefPtr<eng::Touch> finger = eng::Touch::create(0, eng::Vec2(270, 100));
    if (input.boost) {
        board->speedBoost = true;
        dispatcher->dispatchTouchEvent(eng::EventTouch::EventCode::BEGAN, {finger.get()});
    }
    const int before = world.count("roundEnd");
    requestLaunch(board);
    int frames = 0;
    bool halted = false;
    while (world.count("roundEnd") == before && frames < 3000) {
        // The frame number must match exactly, so if the board is not in flight on that frame, the
        // turn runs on without a halt. A negative haltAfter asks for none.
        if (!halted && input.haltAfter >= 0 && frames == input.haltAfter &&
            board->gameState == GameState::Flight) {
            board->gameState = GameState::HaltRequested;
            // The halt is held for three frames before it is resolved: with haltAfter 10 it is
            // requested at frame 10 and answered at frame 13, provided the board is still waiting.
            halted = true;
        } else if (halted && frames == input.haltAfter + 3 && board->gameState == GameState::HaltRequested) {
            static const eng::Vec2 kDirections[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
            // A redirect costs one gravity wave, and its index wraps round, so 5 picks direction
            // 1, (0, -1). With no wave left or a negative index, the turn is ended instead.
            if (input.redirect >= 0 && board->getNumberGravityWaves() > 0) {
                board->setNumberOfGravityWaves(board->getNumberGravityWaves() - 1);
                board->redirectFlyingItems(kDirections[input.redirect % 4]);
            } else {
                board->gameState = GameState::TurnEndRequested;
            }
        }
        world.step();
        ++frames;
    }
    if (input.boost) {
        dispatcher->dispatchTouchEvent(eng::EventTouch::EventCode::ENDED, {finger.get()});
        board->speedBoost = false;
    }
    return world.count("roundEnd") > before;
}

// Puts an existing board back to three lives, no score and three gravity waves. The board is
// cleared first, so that the new items do not meet the old ones.
void restartRound(GameField* board) {
    board->clear();
    board->setLives(3);
    board->setScore(0, false);
    board->setNumberOfGravityWaves(3);
    board->spawnItems(Phases::getInstance()->getPhaseForScore(0).getRandomPattern());
    // The eight opening planets around the centre, as a round after the tutorial starts.
    const eng::Vec2 around[8] = {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}};
    // The ring leaves the centre cell (6, 6) free. Colours 0 to 3 come from the shared random
    // stream, so they depend on the draws made before this call.
    for (const eng::Vec2& cell : around)
        board->addStaticGameItem(ItemType::Planet, static_cast<int>(eng::RandomStream::draw() % 4), cell,
                                 true);
}

} // namespace board_test
