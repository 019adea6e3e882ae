#pragma once
// A clipped viewport onto a larger inner container, scrolled vertically by dragging.
#include "scene/Node.h"

namespace eng {

class EventListenerTouchOneByOne;

class ScrollView : public Node {
public:
    enum class Direction { VERTICAL, HORIZONTAL, BOTH };
    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;

    void setDirection(Direction d) { _direction = d; }
    Direction getDirection() const { return _direction; }
    // The viewport is the node's content size.
    void setContentSize(const Size& size) override;
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Children added to the scroll view go into the inner container.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    Node* getInnerContainer() const { return _inner; }
    void setClippingEnabled(bool on) { _clipping = on; }
    bool isClippingEnabled() const { return _clipping; }
    void setBackGroundColor(const Color3B& c);
    void setBackGroundColorOpacity(uint8_t opacity);
    void setTouchEnabled(bool on);
    // 0 = top of the content shown, 1 = bottom.
    void jumpToTop();
    void jumpToBottom();
    void setScrollOffset(float offsetFromTop);
    float getScrollOffset() const;

    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ScrollView() = default;
    void clampInner();
    Node* _inner = nullptr;
    EventListenerTouchOneByOne* _listener = nullptr;
    Direction _direction = Direction::VERTICAL;
    bool _clipping = true;
    bool _dragging = false;
    float _velocity = 0;
    Color3B _bgColor;
    uint8_t _bgOpacity = 0;
};

} // namespace eng
