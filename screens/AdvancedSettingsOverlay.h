#pragma once
// The settings panel behind the title menu's settings icon: a "More" header, the privacy-policy
// button, the sound, game-service and reduce-motion switches and "Reset Tutorial". Every change is
// stored at once; the two buttons also close the panel.
#include "ui/OverlayView.h"
#include "ui/OverlayViewDelegate.h"
#include "ui/UIButtonDelegate.h"
#include "ui/UISwitchDelegate.h"

#include <string>

namespace eng {
class Label;
} // namespace eng
class UIButton;
class UISwitch;

class AdvancedSettingsOverlay : public OverlayView,
                                public UIButtonDelegate,
                                public OverlayViewDelegate,
                                public UISwitchDelegate {
public:
    // nullptr when the panel cannot be laid out (no visible area).
    static AdvancedSettingsOverlay* create();
    bool init() override;

    void didTapButton(UIButton* button) override;
    void didChangeState(UISwitch* control) override;
    void overlayViewEvent(OverlayView* overlay, std::string name, int value, void* data) override;
    void willBecomeVisible(bool) override {}
    void willShowOverlay(OverlayView*) override {}
    void overlayViewShouldDismiss(OverlayView*) override {}
    // The panel keeps the full visible size its base gave it.
    void setContentSize(const eng::Size&) override {}
    using OverlayView::willClose;

    eng::Label* getSoundLabel() const { return _soundLabel; }
    UISwitch* getSoundSwitch() const { return _soundSwitch; }
    eng::Label* getGameServiceLabel() const { return _gameServiceLabel; }
    UISwitch* getGameServiceSwitch() const { return _gameServiceSwitch; }
    eng::Label* getReduceMotionLabel() const { return _reduceMotionLabel; }
    UISwitch* getReduceMotionSwitch() const { return _reduceMotionSwitch; }
    eng::Label* getHeaderLabel() const { return _headerLabel; }
    UIButton* getPrivacyButton() const { return _privacyButton; }
    UIButton* getResetButton() const { return _resetButton; }
    float getPanelWidth() const { return _panelWidth; }
    float getPanelOriginX() const { return _panelOriginX; }

protected:
    AdvancedSettingsOverlay() = default;
    friend struct eng::Creator;

private:
    eng::Label* _soundLabel = nullptr;
    UISwitch* _soundSwitch = nullptr;
    eng::Label* _gameServiceLabel = nullptr;
    UISwitch* _gameServiceSwitch = nullptr;
    eng::Label* _reduceMotionLabel = nullptr;
    UISwitch* _reduceMotionSwitch = nullptr;
    eng::Label* _headerLabel = nullptr;
    UIButton* _privacyButton = nullptr;
    UIButton* _resetButton = nullptr;
    float _panelWidth = 0;
    float _panelOriginX = 0;
};
