#pragma once
// A clipped viewport onto a larger inner container, scrolled vertically by dragging (with a short
// glide after a flick). Clipping covers everything drawn inside it, at any global z-order.
#include "engine/scene/Node.h"

namespace eng {

class EventListenerTouchOneByOne;
class LayerColor;

class ScrollView : public Node {
public:
    enum class Direction { VERTICAL, HORIZONTAL, BOTH };
    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;

    void setDirection(Direction d) {
        _direction = d;
        clampInner();
    }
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
    // A solid colour behind the content, filling the viewport; none until a colour is set.
    void setBackGroundColor(const Color3B& c);
    void setBackGroundColorOpacity(uint8_t opacity);
    void setTouchEnabled(bool on);
    void jumpToTop();
    void jumpToBottom();
    // How far the content is scrolled, in points down from its top (0 = the top shows); kept
    // within 0 … getMaxScrollOffset().
    void setScrollOffset(float offsetFromTop);
    float getScrollOffset() const;
    float getMaxScrollOffset() const { return scrollRangeY(); }
    bool isDragging() const { return _dragging; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ScrollView() = default;
    friend struct Creator;
    void clampInner();
    float scrollRangeY() const;
    float scrollRangeX() const;
    void updateBackground();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded();

    Node* _inner = nullptr;                          // a child of this node
    EventListenerTouchOneByOne* _listener = nullptr; // retained; registered while running
    LayerColor* _background = nullptr;               // a child of this node, while a colour is set
    Direction _direction = Direction::VERTICAL;
    bool _clipping = true;
    bool _touchEnabled = true;
    bool _dragging = false;
    float _offsetFromTop = 0, _offsetFromLeft = 0; // what is scrolled, in points
    float _velocity = 0, _velocityX = 0;           // points per second, for the glide after a drag
    Vec2 _dragSinceUpdate;
    Color3B _bgColor;
    uint8_t _bgOpacity = 255;
    bool _hasBackground = false;
};

} // namespace eng
