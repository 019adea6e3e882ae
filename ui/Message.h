#pragma once
// What a message dialog shows: a title, a body text, the options (one button each) and whether it
// is a busy dialog with a spinning wheel.
#include "engine/base/Math.h"
#include <string>
#include <utility>
#include <vector>

class Message {
public:
    // Option id that closes the dialog; every other id is reported to the dialog's delegate.
    static constexpr int kCloseOptionId = 1;
    // Type that shows the busy wheel.
    static constexpr int kTypeBusy = 1;

    Message();
    Message(std::string title, std::string text);

    void setTitle(const std::string& title) { _title = title; }
    const std::string& getTitle() const { return _title; }
    void setText(const std::string& text) { _text = text; }
    const std::string& getText() const { return _text; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setType(int type) { _type = type; }
    int getType() const { return _type; }
    void setTextScale(float scale) { _textScale = scale; }
    float getTextScale() const { return _textScale; }
    void setTextColor(const eng::Color3B& color) { _textColor = color; }
    const eng::Color3B& getTextColor() const { return _textColor; }

    // (label, id) pairs, top to bottom.
    void setOptions(std::vector<std::pair<std::string, int>> options) { _options = std::move(options); }
    // Option i, or ("NULL", 0) past the end.
    std::pair<std::string, int> getOptionsAtIndex(unsigned i) const;
    unsigned getNumberOfOptions() const { return static_cast<unsigned>(_options.size()); }

private:
    int _tag = 0;
    std::string _title;
    std::string _text;
    std::vector<std::pair<std::string, int>> _options;
    int _type = 0;
    float _textScale = 1.0f;
    eng::Color3B _textColor;
};
