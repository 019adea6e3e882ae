#pragma once
// A message dialog: title, wrapped body text, one full-width button per option and, for busy
// dialogs, a spinning wheel. Option id 1 closes it; any other option is reported to the delegate
// as the event "button" with the option's index.
#include "engine/base/RefVector.h"
#include "ui/Message.h"
#include "ui/OverlayView.h"
#include "ui/UIButton.h"

namespace eng {
class Label;
class Sprite;
} // namespace eng

class MessageOverlay : public OverlayView, public UIButtonDelegate {
public:
    static MessageOverlay* create();
    // Builds the empty dialog.
    MessageOverlay();

    // The message stays the creator's; it must outlive the dialog. Rebuilds the dialog from it.
    void setMessage(Message* message);
    Message* getMessage() const { return _message; }

    void didTapButton(UIButton* button) override;

    // Panel width and left edge for a screen of this size: a centred column on wide screens, the
    // full width on phones.
    static float panelWidthFor(const eng::Size& visible);
    static float panelOriginXFor(const eng::Size& visible);

    eng::Sprite* getWheel() const { return _wheel; }
    const eng::RefVector<UIButton>& getButtons() const { return _buttons; }
    eng::Label* getTitleLabel() const { return _titleLabel; }
    eng::Label* getTextLabel() const { return _textLabel; }
    float getPanelWidth() const { return _panelWidth; }
    float getPanelOriginX() const { return _panelOriginX; }

private:
    void computePanel();
    // The title and body labels (any earlier ones removed) at the screen's sizes times `textScale`;
    // the body's baselines `lineSpacing` × its font size apart (0: the font's own spacing).
    void buildLabels(float textScale, const eng::Color3B& textColor, float lineSpacing);

    eng::Sprite* _wheel = nullptr;
    eng::RefVector<UIButton> _buttons;
    eng::Label* _titleLabel = nullptr;
    eng::Label* _textLabel = nullptr;
    Message* _message = nullptr;
    float _panelWidth = 0;
    float _panelOriginX = 0;
};
