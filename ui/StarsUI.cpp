#include "ui/StarsUI.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>

namespace {

// One part of the strip: the columns [from, to) of its frame's untrimmed picture, drawn where they
// lie in the whole strip.
class StripPart : public eng::Sprite {
public:
    static StripPart* create(eng::SpriteFrame* frame, const std::string& fallbackFile) {
        StripPart* part = eng::createInitialized<StripPart>();
        if (!part) return nullptr;
        if (frame)
            part->initWithSpriteFrame(frame);
        else
            part->initWithFile(fallbackFile);
        part->_full = part->getTextureRect();
        part->_fullOffset = part->_unflippedOffset;
        return part;
    }

    void showColumns(float from, float to) {
        const eng::Size size = getContentSize();
        // Where the trimmed picture sits in the untrimmed one (the frame's offset is the shift of
        // its centre).
        const float left = _fullOffset.x + 0.5f * (size.width - _full.size.width);
        const float a = std::clamp(from - left, 0.f, _full.size.width);
        const float b = std::clamp(to - left, a, _full.size.width);
        setTextureRect(eng::Rect(_full.origin.x + a, _full.origin.y, b - a, _full.size.height), false, size);
        _unflippedOffset.x = left + a - 0.5f * (size.width - (b - a));
        _unflippedOffset.y = _fullOffset.y;
    }

private:
    friend struct eng::Creator;
    eng::Rect _full;
    eng::Vec2 _fullOffset;
};

} // namespace

StarsUI* StarsUI::create() {
    return eng::createInitialized<StarsUI>();
}

bool StarsUI::init() {
    auto* frames = eng::SpriteFrameCache::getInstance();
    const char* file = "assets/sprites/go_stars.png";
    auto* lit = StripPart::create(frames->getSpriteFrameByName("go_stars.png"), file);
    eng::SpriteFrame* dimFrame = frames->getSpriteFrameByName("go_stars_dim.png");
    auto* dimmed = StripPart::create(dimFrame, file);
    if (!lit || !dimmed) return false;
    // Without the sheet's dimmed frame the picture itself stands in, greyed and faint.
    if (!dimFrame) {
        dimmed->setColor(eng::Color3B(90, 90, 90));
        dimmed->setOpacity(140);
    }
    const eng::Size size = lit->getContentSize();
    setContentSize(size);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    for (eng::Sprite* part : {static_cast<eng::Sprite*>(lit), static_cast<eng::Sprite*>(dimmed)}) {
        part->setAnchorPoint(eng::Vec2(0, 0));
        part->setPosition(0, 0);
        addChild(part);
    }
    _lit = lit;
    _dimmed = dimmed;
    applyPercent(0.4f);
    return true;
}

void StarsUI::setPercentage(float fraction) {
    // Maps 0 to 0.085, 0.5 to 0.5425 and 1 to 1.0; the input is not clamped.
    applyPercent(fraction * 0.915f + 0.085f);
}

void StarsUI::applyPercent(float value) {
    _percent = value;
    const float width = getContentSize().width;
    static_cast<StripPart*>(_lit)->showColumns(0, value * width);
    static_cast<StripPart*>(_dimmed)->showColumns(value * width, width);
}
