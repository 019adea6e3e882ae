#pragma once
// Fitting rules shared by the menu overlays, for windows whose shape leaves a text less room than
// its height-based font size needs (a very tall phone, a long translation).
#include <string>

namespace eng {
class Label;
} // namespace eng
class OverlayView;

namespace ScreenLayout {

// Shrinks a label uniformly (never grows it) so that it is at most `maxWidth` wide on screen.
void fitWidth(eng::Label* label, float maxWidth);

// The width a title starting at `left` has before the overlay's close icon.
float titleRoom(const OverlayView* overlay, float left);

// Shrinks a wrapped label until it is at most `maxHeight` tall on screen, rewrapping it so that
// its lines keep the on-screen width `lineWidth`; stops at half its size.
void fitHeight(eng::Label* label, float lineWidth, float maxHeight);

} // namespace ScreenLayout
