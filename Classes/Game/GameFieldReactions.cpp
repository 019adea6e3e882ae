// What happens when a turn ends: the specials act, groups of same-coloured planets score and
// clear, the phase follows the score and the next pattern is spawned; and the hand.
#include "Classes/Data/EventCollector.h"
#include "engine/base/RandomStream.h"
#include "engine/audio/Pitch.h"
#include "Classes/Data/Unlockables.h"
#include "Classes/Game/BoardPictures.h"
#include "Classes/Game/ExplosionParticle.h"
#include "Classes/Game/GameField.h"
#include "Classes/Game/GameFieldHelper.h"
#include "engine/base/ReducedMotion.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

eng::EventDispatcher* dispatcher() {
    return eng::Director::getInstance()->getEventDispatcher();
}

// Grow, then vanish: how a special leaves the board after acting.
eng::Sequence* specialExit(float delay, float growTo) {
    // The steps run one after another, so the item is gone delay + 0.7 s after the action starts:
    // 0.9 s for a black hole or supernova, 0.71 s for a gamma-ray burst. RemoveSelf has to stay
    // last, because it takes the node off the tree.
    return eng::Sequence::create({eng::DelayTime::create(delay), eng::ScaleTo::create(0.5f, growTo),
                                  eng::ScaleTo::create(0.2f, 0), eng::RemoveSelf::create()});
}

// Bonus sources of a combination, in percent of its base points; each is truncated on its own.
struct BonusSource {
    // Chooses where the id is looked up: true asks Unlockables, false asks EventCollector. The two
    // id ranges overlap, so ids 1 and 3 appear twice in the table with different percentages.
    bool unlockable;
    int id;
    int percent;
};
constexpr BonusSource kBonusSources[] = {
    {true, 1, 10},  {true, 3, 10},  {false, 1, 5},   {false, 3, 7},   {false, 5, 10},
    {false, 7, 15}, {false, 9, 20}, {false, 10, 10}, {false, 11, 20},
};

constexpr int kGroupUnlockable = 4;
// Smaller groups earn nothing and stay on the board, though checkReactions still compares their
// size with the unlock value of kGroupUnlockable.
constexpr int kMinimumCombination = 5;

} // namespace

// --- the stopped items act -----------------------------------------------------------------------

void GameField::flyingTokenStopped(GameItem* item) {
    // The specials take themselves off the field and leave with an animation. A planet is taken
    // off only if it stopped on an outline cell, and an asteroid is left as it is.
    switch (item->type) {
    case ItemType::BlackHole: {
        // Collected before anything is decoupled, so the list shows the board as the hole found
        // it, and the loop below can take items off the field without disturbing what it iterates
        // over.
        const std::vector<GameItem*> neighbours = getAllNeighbours(item->gridPos);
        decoupleGameItemFromGameField(item);
        const eng::Vec2 centre = getPointForGridPosCentered(item->gridPos);
        for (GameItem* neighbour : neighbours) {
            decoupleGameItemFromGameField(neighbour);
            // The 0.7 s wait equals the hole's own 0.2 s delay plus its 0.5 s growth, so the
            // neighbours are pulled in while the hole shrinks and both are gone after 0.9 s.
            // Change these times together with those passed to specialExit.
            neighbour->runAction(eng::Sequence::create(
                {eng::DelayTime::create(0.7f),
                 eng::Spawn::create({eng::MoveTo::create(0.2f, centre),
                                     eng::RotateBy::create(0.2f, eng::ReducedMotion::isOn() ? 0.f : 600.f),
                                     eng::ScaleTo::create(0.2f, 0)}),
                 eng::RemoveSelf::create()}));
        }
        // Two points per swallowed item, with no phase or bonus percentage applied: three
        // neighbours give 6.
        const int points = 2 * static_cast<int>(neighbours.size());
        setScore(score + static_cast<float>(points), false);
        spawnScoreLabel(points, item->getPosition(), GameItem::getColorForID(item->colorID));
        auto* burst = ExplosionParticle::create(50);
        burst->setColor(GameItem::getColorForID(1));
        burst->setLifeTime(5.f);
        burst->setPosition(item->getPosition());
        contentNode->addChild(burst, 150);
        item->runAction(specialExit(0.2f, 2.f));
        playSound("assets/soundranger/blob_lose_01.wav", 1.f, 1.f);
        break;
    }
    case ItemType::Supernova: {
        const std::vector<GameItem*> neighbours = getAllNeighbours(item->gridPos);
        decoupleGameItemFromGameField(item);
        for (GameItem* neighbour : neighbours) {
            // Type first, then colour: setColorID changes the picture only while the type is
            // Planet, and setType leaves a planet's picture alone. In the other order an asteroid
            // would become a planet that still looks like a stone.
            neighbour->setType(ItemType::Planet);
            neighbour->setColorID(0);
        }
        item->runAction(specialExit(0.2f, 2.f));
        playSound("assets/soundranger/powerdown_03.wav", 1.f, 1.f);
        break;
    }
    case ItemType::GammaRayBurst:
        decoupleGameItemFromGameField(item);
        item->runAction(specialExit(0.01f, 1.1f));
        break;
    case ItemType::Planet:
        if (isGridPosOutline(item->gridPos)) decoupleGameItemFromGameField(item);
        break;
    default:
        break;
    }
}

// --- groups --------------------------------------------------------------------------------------

void GameField::checkReactions() {
    // Labels the planets in one sweep, notes which labels meet, then gathers the members of each
    // merged label set and scores them. Planets connect through their four sides, not diagonally.
    const int c = static_cast<int>(gridSize.x), r = static_cast<int>(gridSize.y);
    for (auto& entry : occupancy) {
        if (entry.second) entry.second->groupMarker = -1;
    }

    // Groups live on the inner cells only: an item listed on the rim was never labelled and still
    // carries the reset marker, which would join it (and every unlabelled item) into one group.
    auto innerPlanet = [&](int x, int y) -> GameItem* {
        if (x < 1 || x > c - 2 || y < 1 || y > r - 2) return nullptr;
        GameItem* item = getItemForGridPos(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
        return item && item->type == ItemType::Planet ? item : nullptr;
    };

    int nextMarker = 0;
    MarkerSets markerSets;
    // Going from the highest row down and from left to right means that the cells above and to the
    // left of t already carry their labels when t is compared with them. Another direction would
    // read the reset marker -1.
    for (int y = r - 2; y >= 1; --y) {
        for (int x = 1; x <= c - 2; ++x) {
            GameItem* t = innerPlanet(x, y);
            if (!t) continue;
            GameItem* up = innerPlanet(x, y + 1);
            GameItem* left = innerPlanet(x - 1, y);
            const bool upMatches = up && up->colorID == t->colorID;
            const bool leftMatches = left && left->colorID == t->colorID;
            if (upMatches && leftMatches) {
                // Two arms of one group can start with different labels and meet later. With a row
                // A B A above a row A A A, the upper row gets 0, 1, 2. The last cell below then
                // sees 2 above and 0 on its left, takes 0 and records that the two labels belong
                // together.
                t->groupMarker = std::min(up->groupMarker, left->groupMarker);
                insertMarkerIntoGroupArray(up->groupMarker, left->groupMarker, markerSets);
            } else if (upMatches || leftMatches) {
                t->groupMarker = upMatches ? up->groupMarker : left->groupMarker;
                insertMarkerIntoGroupArray(t->groupMarker, t->groupMarker, markerSets);
            } else {
                t->groupMarker = nextMarker++;
                // A fresh label is entered even if it never meets another one, otherwise the
                // lookup by findGroupForMarker would have no set to find for it.
                insertMarkerIntoGroupArray(t->groupMarker, t->groupMarker, markerSets);
            }
        }
    }
    for (auto& set : markerSets)
        std::sort(set.begin(), set.end());

    // Membership is settled for the whole board before anything is destroyed, so clearing one
    // group cannot change the size of another. Cells are read from y = 1 upwards, which is also
    // the order in which a group's members burst later.
    std::vector<std::vector<GameItem*>> members(markerSets.size());
    for (int y = 1; y <= r - 2; ++y) {
        for (int x = 1; x <= c - 2; ++x) {
            GameItem* item = innerPlanet(x, y);
            if (!item) continue;
            const int position = findGroupForMarker(item->groupMarker, markerSets);
            if (position >= 0) members[static_cast<size_t>(position)].push_back(item);
        }
    }

    Unlockables* unlockables = Unlockables::getInstance();
    EventCollector* events = EventCollector::getInstance();
    for (const auto& group : members) {
        const int n = static_cast<int>(group.size());
        // Tested before the minimum size, so an unlock value below 5 would work as well.
        if (!unlockables->isItemUnlocked(kGroupUnlockable) &&
            n >= unlockables->getUnlockValueForItem(kGroupUnlockable)) {
            unlockables->setUnlocked(kGroupUnlockable, true);
            dispatcher()->dispatchCustomEvent("unlockablesChanges");
        }
        if (n < kMinimumCombination) continue;

        // Five planets in phase 0 give 25 + 0 - 10 = 15 points, in phase 2 they give 35. Because
        // the size is squared, one group of ten is worth 90 in phase 0, two groups of five only
        // 30.
        const int base = n * n + 10 * currentPhase - 10;
        int bonus = 0;
        // Each source is taken from base alone, so the table order does not matter. For base 15,
        // sources of 5, 10 and 20 percent add 0, 1 and 3, together 4, where a single 35 percent
        // would give 5.
        for (const BonusSource& source : kBonusSources) {
            const bool active =
                source.unlockable ? unlockables->isItemUnlocked(source.id) : events->isEventActive(source.id);
            // Whole-number percentages keep the truncation exact (no 0.07 × 100 = 6.999…).
            if (active) bonus += base * source.percent / 100;
        }
        setScore(score + static_cast<float>(base + bonus), false);
        // One wave is regained per scoring group, so two groups in the same check can give two, up
        // to the maximum.
        if (gravityWaves < maxGravityWaves) setNumberOfGravityWaves(gravityWaves + 1);

        const float pitch = eng::pitchForSemitones(static_cast<int>(lrand48() % 6), 0.5f);
        playSound("assets/soundranger/low_frequency_impact_06a.wav", pitch, 1.f);
        playSound("assets/soundranger/scifi_general12.wav", pitch, 0.2f);
        // Stored before the event goes out, so the field already holds the size of the combination
        // being announced.
        lastCombinationSize = n;
        dispatcher()->dispatchCustomEvent("planetCombination");

        eng::Vec2 sum;
        int colorID = 0;
        for (int j = 0; j < n; ++j) {
            GameItem* member = group[static_cast<size_t>(j)];
            sum += member->getPosition();
            colorID = member->colorID;
            // The position is added to the sum before the member is destroyed. Delays grow by 0.1
            // s per member, so a group of five bursts at 0, 0.1, 0.2, 0.3 and 0.4 s.
            destroyItem(member->gridPos, static_cast<float>(j) * 0.1f);
        }
        spawnScoreLabel(base + bonus, sum / static_cast<float>(n), GameItem::getColorForID(colorID));
    }
}

// --- phases and spawning -------------------------------------------------------------------------

void GameField::applyPhaseForScore() {
    // Runs the phase lookup on the score without its fraction. A pattern is drawn and spawned
    // whether or not the phase changed, and a new phase's step length is set before its first
    // items appear.
    const Phases::Phase& phase = Phases::getInstance()->getPhaseForScore(static_cast<int>(score));
    const Phases::Pattern pattern = phase.getRandomPattern();
    if (phase.index != currentPhase) {
        currentPhase = phase.index;
        dispatcher()->dispatchCustomEvent("game_phase_changed");
        // A broken phase file may give no usable step length; keep the game moving at the default.
        const bool usable = std::isfinite(phase.turnTime) && phase.turnTime > 0;
        baseStepDuration = stepDuration = usable ? phase.turnTime : 0.25f;
        // Indexes 0, 4 and 8 qualify, once per change into them, and the test on lives keeps this
        // reward from raising the count above 4.
        if (lives < 4 && phase.index % 4 == 0 && phase.index <= 10) {
            setLives(lives + 1);
            playSound("assets/soundranger/powerup_switch_09.wav", 1.f, 1.f);
        }
        playSound("assets/soundranger/scifi_general59.wav", 1.f, 1.f);
    }
    spawnItems(pattern);
}

void GameField::spawnItems(const Phases::Pattern& pattern) {
    // Deals the four colours to the slots without repeats. Picks 2, 0, 1 take colour 2, then 0,
    // then 3 from the shrinking list, which leaves colour 1 for the last slot.
    std::vector<int> colours = {0, 1, 2, 3};
    int slots[4];
    for (int k = 0; k < 3; ++k) {
        const size_t pick = static_cast<size_t>(eng::RandomStream::draw()) % colours.size();
        slots[k] = colours[pick];
        colours.erase(colours.begin() + static_cast<long>(pick));
    }
    slots[3] = colours.front();

    const long long length = static_cast<long long>(outline.size());
    if (length == 0) return;
    // One random start shifts the whole pattern, so its items keep their distances along the
    // outline. With 20 cells and start 5, offset 18 lands on 23 % 20 = 3 and offset -7 on -2 + 20
    // = 18.
    const long long start = eng::RandomStream::draw() % length;
    const size_t count = std::min(pattern.positions.size(), pattern.codes.size());
    for (size_t i = 0; i < count; ++i) {
        // Offsets come from a text file: any int, also negative, wraps onto the outline.
        const long long index =
            ((static_cast<long long>(pattern.positions[i]) + start) % length + length) % length;
        GameItem* item = addGameItem(outline[static_cast<size_t>(index)], false);
        item->orbitIndex = static_cast<int>(index);
        item->state = ItemState::Orbiting;
        const int code = pattern.codes[i];
        switch (code) {
        case Phases::Color1:
        case Phases::Color2:
        case Phases::Color3:
        case Phases::Color4:
            // Color1 to Color4 are 0 to 3 and index the slots directly. Equal codes in a pattern
            // therefore get equal colours, while the actual colour varies between spawns.
            item->setColorID(slots[code]);
            break;
        case Phases::AsteroidCode:
            item->setType(ItemType::Asteroid);
            break;
        case Phases::BlackHoleCode:
            item->setType(ItemType::BlackHole);
            break;
        case Phases::GammaRayCode:
            item->setType(ItemType::GammaRayBurst);
            break;
        case Phases::SupernovaCode:
            item->setType(ItemType::Supernova);
            break;
        default:
            // RandomColor and unknown codes end here. The colour is drawn apart from the slots, so
            // it may equal that of another item in the pattern.
            item->setColorID(static_cast<int>(eng::RandomStream::draw() % 4));
            break;
        }
        flyingItems.push_back(item);
    }
}

void GameField::spawnHand() {
    if (occupancy.empty() || hand) return;

    std::vector<GameItem*> candidates;
    // Highest tier met so far: 0, 2 or 3 same-coloured neighbours. Reaching a higher tier throws
    // away the entries collected before it, which favours planets inside larger groups.
    int level = 0;
    static const eng::Vec2 kSides[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (const auto& entry : occupancy) {
        GameItem* planet = entry.second;
        if (!planet || planet->type != ItemType::Planet) continue;
        candidates.push_back(planet);
        int n = 0;
        for (const auto& side : kSides) {
            GameItem* neighbour = getItemForGridPos(entry.first + side);
            if (neighbour && neighbour->type == ItemType::Planet && neighbour->colorID == planet->colorID)
                ++n;
        }
        if (n > 0 && level == 0) candidates.push_back(planet);
        if (n > 1 && level <= 2) {
            if (level == 0) {
                level = 2;
                candidates.clear();
            }
            candidates.insert(candidates.end(), 3, planet);
        }
        if (n > 2) {
            if (level < 3) {
                level = 3;
                candidates.clear();
            }
            candidates.insert(candidates.end(), 8, planet);
        }
        // Entries act as weights. Once tier 3 is reached, a further planet with four matching
        // neighbours gets 1 + 8 + 15 = 24 entries, one with three gets 9, and one with two or
        // fewer gets 1.
        if (n > 3) candidates.insert(candidates.end(), 15, planet);
    }
    if (candidates.empty()) return;
    GameItem* picked = candidates[static_cast<size_t>(eng::RandomStream::draw()) % candidates.size()];

    eng::Sprite* sprite = createBoardSprite("assets/sprites/hand.png");
    hand = sprite;
    sprite->setScale(0);
    const float height = sprite->getContentSize().height;
    const float cs = getCellSize();
    // For a cell of 50 points and a picture 200 high the scale is 50 / 200 * 0.6 = 0.15, so the
    // hand ends up 30 points high, 60 percent of the cell.
    sprite->runAction(eng::ScaleTo::create(2.f, height > 0 ? cs / height * 0.6f : 1.f));
    sprite->setPosition(picked->getPosition() + eng::Vec2(0, 0.1f * cs));
    contentNode->addChild(sprite, kLabelZ);
}
