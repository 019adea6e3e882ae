#pragma once
// An image button with an optional text and a pressed look: the image rests slightly raised and
// sinks while a finger is on it. Reports taps (and, with the hold timer on, long presses).
#include "engine/base/HiddenVirtual.h"
#include "engine/render/BlendFunc.h"
#include "ui/UIButtonDelegate.h"
#include "ui/UIView.h"
#include <ctime>
#include <string>

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
class Touch;
} // namespace eng

LUMORA_HIDES_VIRTUAL_BEGIN

class UIButton : public UIView {
public:
    // Both images are sprite-frame names; an empty background name means no background image.
    static UIButton* create(const std::string& mainFrame, const std::string& backgroundFrame,
                            const std::string& text);
    // Both images are image files; the text stays hidden until the first setText.
    static UIButton* create(const std::string& mainFile, const std::string& backgroundFile);
    ~UIButton() override;

    void setText(const std::string& text);
    // The text given at creation.
    const std::string& getText() const { return _text; }
    void setTextScale(float scale);
    void setTextColor(const eng::Color3B& color);
    // Colours the main image and the background image.
    void setColor(const eng::Color3B& color) override;
    // Colours the background image; with alsoMain the main image too.
    void setBackgroundColor(const eng::Color3B& color, bool alsoMain);
    void setBlendMode(const eng::BlendFunc& blend);

    // Scales the images to width w and sizes the button to the main image.
    void setWidth(float w);
    float getWidth() const { return _width; }

    // The whole button, text included, draws at z.
    void setGlobalZOrder(int z);

    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // A hidden button takes no touches.
    void setVisible(bool visible) override;
    void setHoldTimerEnabled(bool enabled) { _holdTimerEnabled = enabled; }
    bool isHoldTimerEnabled() const { return _holdTimerEnabled; }
    void setDelegate(UIButtonDelegate* delegate) { _delegate = delegate; }
    UIButtonDelegate* getDelegate() const { return _delegate; }

    // The main image's bounding box in the button's space: the area that takes touches.
    eng::Rect getBoundingBox() const;

    eng::Sprite* getMainSprite() const { return _mainSprite; }
    eng::Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    eng::Label* getLabel() const { return _label; }
    eng::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }
    // Where the main image sits at rest and while pressed.
    eng::Vec2 getRestPosition() const;
    eng::Vec2 getPressedPosition() const;

    // The processor clock used to time a press (the C library's clock() unless replaced, e.g.
    // by a test); nullptr restores clock().
    static void setClockFunction(std::clock_t (*clockFunction)());

protected:
    UIButton() = default;
    friend struct eng::Creator;

private:
    bool initWith(eng::Sprite* mainSprite, eng::Sprite* backgroundSprite, const std::string& text,
                  bool showLabel);
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    bool hitTest(eng::Touch* touch) const;

    std::clock_t _pressClock = 0;
    bool _holdTimerEnabled = false;
    eng::Sprite* _backgroundSprite = nullptr;
    eng::Sprite* _mainSprite = nullptr;
    eng::Label* _label = nullptr;
    std::string _text;
    bool _enabled = true;
    float _width = 0;
    UIButtonDelegate* _delegate = nullptr;
    eng::EventListenerTouchOneByOne* _touchListener = nullptr;
};

LUMORA_HIDES_VIRTUAL_END
