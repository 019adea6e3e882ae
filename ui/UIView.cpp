#include "ui/UIView.h"

UIView* UIView::create() {
    auto* view = new UIView();
    view->init();
    view->autorelease();
    return view;
}

void UIView::willEnter(bool) {
    setVisible(true);
}

void UIView::willExit(bool) {}

void UIView::didEnter() {}

void UIView::didExit() {
    setVisible(false);
}
