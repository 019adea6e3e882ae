#include "ui/OverlayManager.h"
#include "engine/base/Singletons.h"

#include "ui/OverlayManagerView.h"

OverlayManager* OverlayManager::getInstance() {
    static OverlayManager* instance = nullptr;
    return eng::Singletons::get(instance);
}

void OverlayManager::pushBack(OverlayView* overlay) {
    if (!overlay) return;
    _stack.pushBack(overlay);
    if (_stack.size() == 1 && _presenter) _presenter->showOverlay(overlay);
}

void OverlayManager::popBack() {
    if (!_presenter || _stack.empty()) return;
    // Held here so that the callbacks of the hide may touch the stack without pulling the overlay
    // away from under us; an overlay that was never shown dies as soon as it is let go.
    eng::RefPtr<OverlayView> top(_stack.back());
    _presenter->hideOverlay(top);
    const auto& items = _stack.data();
    for (size_t i = items.size(); i-- > 0;) {
        if (items[i] == top.get()) {
            _stack.erase(i);
            break;
        }
    }
    top.reset();
    if (!_stack.empty() && _presenter) _presenter->showOverlay(_stack.back());
}

void OverlayManager::closeOverlay(OverlayView* overlay, bool animated) {
    if (!overlay) return;
    eng::RefPtr<OverlayView> keep(overlay);
    size_t i = 0;
    while (i < _stack.size()) {
        if (_stack[i] != overlay) {
            ++i;
            continue;
        }
        if (_presenter && _presenter->getActiveOverlay() == overlay)
            _presenter->hideOverlay(overlay, animated);
        // The hide's callbacks may have changed the stack; find the occurrence again.
        if (i < _stack.size() && _stack[i] == overlay) _stack.erase(i);
    }
}

void OverlayManager::closeOverlayWithTag(int tag, bool animated) {
    std::vector<eng::RefPtr<OverlayView>> matching;
    for (OverlayView* overlay : _stack)
        if (overlay->getTag() == tag) matching.emplace_back(overlay);
    for (auto& overlay : matching)
        closeOverlay(overlay.get(), animated);
}

void OverlayManager::setOverlayManagerView(OverlayManagerView* view) {
    if (_presenter && _presenter != view && _presenter->getOverlayManager() == this)
        _presenter->setOverlayManager(nullptr);
    _presenter = view;
    if (!_presenter) return;
    _presenter->setOverlayManager(this);
    if (!_stack.empty()) _presenter->showOverlay(_stack.back());
}
