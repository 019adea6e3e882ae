#pragma once
// The score picture a player shares from the game-over screen: the final score beside a copy of
// the final board, rendered off screen into a 700 × 400 PNG in the writable directory. When the
// file is on disk it sends "shareImageReady". A process-wide node that is never shown.
#include "engine/scene/Node.h"
#include <string>

namespace eng {
class Label;
class RenderTexture;
class Singletons;
class Sprite;
} // namespace eng
class GameField;

class ShareImage : public eng::Node {
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 400;

    static ShareImage* getInstance();
    // Drops the singleton so that the next getInstance builds a fresh one; for tests.
    static void destroyInstance();

    // Shows `score` (with `caption` under it, e.g. a daily round's day; none when empty), copies
    // the board's resting items and renders; the file is written after the next frame. A refused
    // request is logged and sends nothing.
    void renderWithScoreAndGameField(unsigned score, GameField* board, const std::string& caption = "");
    // The writable directory followed by the file name.
    std::string getFilePath() const;

    eng::Label* getScoreLabel() const { return _scoreLabel; }
    eng::Label* getCaptionLabel() const { return _captionLabel; }
    GameField* getBoardCopy() const { return _gameField; }
    eng::RenderTexture* getRenderTexture() const { return _renderTexture; }

    ~ShareImage() override;

protected:
    friend class eng::Singletons;
    ShareImage() = default;
    bool init() override;

private:
    static ShareImage* _instance;
    std::string _fileName = "shareImage.png";
    // All retained for the singleton's whole life.
    eng::Sprite* _background = nullptr;
    eng::Label* _scoreLabel = nullptr;
    eng::Label* _captionLabel = nullptr;
    eng::RenderTexture* _renderTexture = nullptr;
    GameField* _gameField = nullptr;
};
