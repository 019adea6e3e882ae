#pragma once
// The factory for every text label of the game: the header font at a size, coloured with the
// theme's main colour.
#include "engine/render/Label.h"
#include <string>

class LabelHeader : public eng::Label {
public:
    // A new autoreleased label showing `text` at font size `size`. The flag allows the system-font
    // fallback to be skipped for scripts the header font lacks; every caller passes false.
    static eng::Label* create(const std::string& text, float size, bool flag);

    // Font file of every header label; start-up sets it.
    static std::string fontSource;

protected:
    LabelHeader() = default;
    friend struct eng::Creator;
    bool initWithHeaderFont(const std::string& text, float size, bool flag);
};
