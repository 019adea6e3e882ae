#pragma once
// Base of the controls: a z-order node with hooks for containers that page views in and out.
#include "ui/SNode.h"

class UIView : public SNode {
public:
    static UIView* create();

    // Makes the view visible.
    virtual void willEnter(bool animated);
    virtual void willExit(bool animated);
    virtual void didEnter();
    // Hides the view.
    virtual void didExit();

protected:
    UIView() = default;
    friend struct eng::Creator;
};
