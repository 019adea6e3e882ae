#pragma once
// What a screen learns from its buttons: a tap, or a long press with its length.
class UIButton;

class UIButtonDelegate {
public:
    virtual ~UIButtonDelegate() = default;
    virtual void didTapButton(UIButton* button) { (void)button; }
    // holdTime in tenths of a second of processor time.
    virtual void didHoldButton(UIButton* button, float holdTime) {
        (void)button;
        (void)holdTime;
    }
};
