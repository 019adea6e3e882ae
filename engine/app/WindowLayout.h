#pragma once
// The desktop window's size rules, as plain functions of sizes so that they are tested without a
// display: the size a window opens at (the largest of the game's shape that fits the screen's
// usable area, or the size it had last time, never larger than that area), the smallest size it
// may be made, and the box of the game's shape inside a drawable of another shape (the rest are
// bars). Window sizes are in the screen's coordinates, drawables in pixels.
#include "engine/base/Math.h"
#include "engine/core/GLView.h"

#include <optional>
#include <string>

namespace eng {

// What a window remembers of itself from the last run.
struct RememberedWindow {
    int width = 0, height = 0;
    bool maximized = false;
};

namespace window {

// The smallest window the player can make: a quarter of the game's height keeps every button
// large enough to hit, but never more than the usable area allows.
constexpr float kMinimumFraction = 0.25f;

// The largest size of the shape `game` that fits in `usable` (at least 1 × 1).
WindowBox fitShape(const Size& game, int usableWidth, int usableHeight);
// The size to open at: the remembered size when there is one (clamped to the usable area), else
// the largest of the game's shape that fits.
WindowBox openingSize(const Size& game, int usableWidth, int usableHeight,
                      const std::optional<RememberedWindow>& remembered);
WindowBox minimumSize(const Size& game, int usableWidth, int usableHeight);
// The game's picture in a drawable of drawableWidth × drawableHeight pixels: the largest box of
// the game's shape, centred; the whole drawable when its shape is the game's to within a pixel.
WindowBox letterbox(const Size& game, int drawableWidth, int drawableHeight);

// The remembered-window file's text and back; a text that is not one ("", garbage, sizes out of
// range) gives nothing.
std::string formatRemembered(const RememberedWindow& w);
std::optional<RememberedWindow> parseRemembered(const std::string& text);

} // namespace window
} // namespace eng
