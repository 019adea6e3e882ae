#pragma once
// The five-star strip of the game-over panel, lit up to a score percentile: the lit stars and the
// dimmed rest are two cuts of two frames of the HUD sheet, so the strip draws in the sprite batch
// with the pictures around it.
#include "engine/scene/Node.h"

namespace eng {
class Sprite;
class SpriteFrame;
} // namespace eng

class StarsUI : public eng::Node {
public:
    static StarsUI* create();
    // Content size: the whole strip's picture, whichever part of it is lit.
    bool init() override;

    // fraction 0 … 1 (1 − rank percentage / 100); the cut between lit and dimmed stars lies at
    // 0.085 … 1.0 of the strip's width, so even the last percentile shows a sliver of light.
    void setPercentage(float fraction);
    // Where the cut lies, as a fraction of the strip's width.
    float getPercentUniform() const { return _percent; }
    eng::Sprite* getLitPart() const { return _lit; }
    eng::Sprite* getDimmedPart() const { return _dimmed; }

private:
    StarsUI() = default;
    friend struct eng::Creator;
    void applyPercent(float value);

    eng::Sprite* _lit = nullptr;    // child
    eng::Sprite* _dimmed = nullptr; // child
    float _percent = 0;
};
