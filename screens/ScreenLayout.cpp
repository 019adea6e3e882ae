/*
 * Scales labels down to the room they have, measuring their size on screen with the current scale
 * included, and works out the room a title has. The results build on a label's present scale, so
 * text and scale must be set before fitting.
 */
#include "screens/ScreenLayout.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "ui/OverlayView.h"

namespace ScreenLayout {

void fitWidth(eng::Label* label, float maxWidth) {
    const float width = label->getBoundingBox().size.width;
    // At scale 0.5 and 300 wide, a limit of 200 gives scale 0.33. A limit of zero or less leaves
    // the label as it is.
    if (width > maxWidth && width > 0 && maxWidth > 0) label->setScale(label->getScaleX() * maxWidth / width);
}

float titleRoom(const OverlayView* overlay, float left) {
    const eng::Sprite* icon = overlay->getCloseIcon();
    const float iconLeft = icon->getPositionX() - icon->getBoundingBox().size.width;
    return iconLeft - 0.25f * overlay->getMargin() - left;
}

void fitHeight(eng::Label* label, float lineWidth, float maxHeight) {
    const float start = label->getScaleX();
    if (!(start > 0) || !(maxHeight > 0)) return;
    for (float f = 1.f; f >= 0.5f; f -= 0.05f) {
        label->setScale(start * f);
        // The wrap width is in unscaled units: at half scale, a 300 wide line must wrap at 600.
        label->setWidth(lineWidth / (start * f));
        if (label->getBoundingBox().size.height <= maxHeight) return;
    }
}

} // namespace ScreenLayout
