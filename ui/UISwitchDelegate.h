#pragma once
// What a screen learns from its switches: the state changed (isOn() already gives the new one).
class UISwitch;

class UISwitchDelegate {
public:
    virtual ~UISwitchDelegate() = default;
    virtual void didChangeState(UISwitch* control) { (void)control; }
};
