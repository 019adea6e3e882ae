#pragma once
// Pictures the board draws, by their file path: a frame of the tile sheet when the sheet is loaded
// (the board's items, effects, trails, markers and bursts then share one texture and draw in one
// call), the picture file itself otherwise.
#include <string>

namespace eng {
class Sprite;
class SpriteFrame;
} // namespace eng

// The tile sheet's frame named like the file, or nullptr.
eng::SpriteFrame* boardFrame(const std::string& path);
eng::Sprite* createBoardSprite(const std::string& path);
