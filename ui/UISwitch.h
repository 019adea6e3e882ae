#pragma once
// An on/off slider: a knob on a track, both tinted by state. A tap on the track toggles it.
#include "ui/UISwitchDelegate.h"
#include "ui/UIView.h"

namespace eng {
class Event;
class Sprite;
class Touch;
} // namespace eng

class UISwitch : public UIView {
public:
    static UISwitch* create();
    // Builds the complete control in the off state.
    UISwitch();

    void setOn(bool on, bool animated);
    bool isOn() const { return _on; }
    void setDelegate(UISwitchDelegate* delegate) { _delegate = delegate; }
    UISwitchDelegate* getDelegate() const { return _delegate; }

    // Track colour and opacity.
    void setBackgroundColor(const eng::Color4F& color);
    // Knob colour and opacity.
    void setForegroundColor(const eng::Color4F& color);
    // Scales the control to the size's height.
    void setContentSize(const eng::Size& size) override;
    // The switch, its track and its knob draw at z.
    void setGlobalZOrder(float z) override;

    eng::Sprite* getTrack() const { return _track; }
    eng::Sprite* getKnob() const { return _knob; }

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);
    bool isInsideTrack(eng::Touch* touch) const;
    float knobRestScale() const;

    bool _on = false;
    eng::Sprite* _track = nullptr;
    eng::Sprite* _knob = nullptr;
    UISwitchDelegate* _delegate = nullptr;
    eng::Color4F _trackColorOn, _trackColorOff, _knobColorOn, _knobColorOff;
};
