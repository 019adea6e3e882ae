/*
 * Default paging hooks: willEnter shows the view, didExit hides it, the others do nothing.
 */
#include "ui/UIView.h"

UIView* UIView::create() {
    return eng::createInitialized<UIView>();
}

void UIView::willEnter(bool) {
    setVisible(true);
}

void UIView::willExit(bool) {}

void UIView::didEnter() {}

void UIView::didExit() {
    setVisible(false);
}
