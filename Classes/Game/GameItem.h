#pragma once
// One object on the board: a coloured planet, a grey asteroid or one of the three specials
// (supernova, black hole, gamma-ray burst). It only chooses its pictures; the board's rules keep
// their per-item bookkeeping in the public fields below.
#include "engine/base/HiddenVirtual.h"
#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include <string>

namespace eng {
class Sprite;
}

// Plain enums so that the stored ints compare and switch directly against the named values.
enum ItemType : int { Planet = 0, Asteroid = 1, Supernova = 2, BlackHole = 3, GammaRayBurst = 4 };
enum ItemState : int { Orbiting = 0, Flying = 1, Resting = 2 };

class GameItem : public eng::Node {
public:
    // Tag and local z-order of a special's effect node (below the picture at z 3).
    static constexpr int kEffectTag = 25;
    static constexpr int kEffectZ = 2;
    static constexpr int kTileZ = 3;

    static GameItem* create();
    bool init() override;
    ~GameItem() override;

    // Colour of a planet colour id for trails, score labels and bursts; white for unknown ids.
    static eng::Color3B getColorForID(int id);

    // Sizes the item and scales its picture to 1.25 × the width; a special's effect node gets
    // the plain node size. Deliberately not an override of the node's own setter.
    LUMORA_HIDES_VIRTUAL_BEGIN
    void setContentSize(eng::Size size);
    LUMORA_HIDES_VIRTUAL_END

    // A planet shows the picture of its colour (ids outside 0 … 3 keep the picture); other types
    // only remember the number.
    void setColorID(int id);
    int getColorID() const { return colorID; }
    // Shows the type's picture; a special also gets its effect node. An effect node added
    // earlier is never removed.
    void setType(int t);
    int getType() const { return type; }
    int getState() const { return state; }
    void setState(int s) { state = s; }
    void setImpulse(const eng::Vec2& v) { impulse = v; }
    eng::Vec2 getImpulse() const { return impulse; }

    // Switches `sprite` to the named frame of the tile sheet; nothing when `sprite` is null.
    void setSpriteFrame(const std::string& frameName, eng::Sprite* sprite);

    int colorID = 0;
    int type = ItemType::Planet;
    // Direction in cells per step; zero when not moving.
    eng::Vec2 impulse;
    int state = ItemState::Orbiting;
    // Cell the item rests on, or the cell it is moving into.
    eng::Vec2 gridPos;
    // Cell the last step left; for a resting item the cell it is listed under on the board.
    eng::Vec2 lastGridPos;
    // Where the current movement step started (points).
    eng::Vec2 stepStartPoint;
    // Visual offset that decays each frame after a correction (points).
    eng::Vec2 errorOffset;
    // Connected-group label of the reaction check.
    int groupMarker = 0;
    eng::Sprite* tileSprite = nullptr; // child, owned by the node tree
    // Slot of an orbiting item in the board's outline list.
    int orbitIndex = 0;

protected:
    GameItem() = default;
    friend struct eng::Creator;
};
