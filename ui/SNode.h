#pragma once
// A node that hands its global draw order down to its children, so a composite control drawn
// above the scene keeps all of its parts together.
#include "engine/base/HiddenVirtual.h"
#include "engine/scene/Node.h"

LUMORA_HIDES_VIRTUAL_BEGIN

class SNode : public eng::Node {
public:
    static SNode* create();

    // Adds as the engine does, then gives the child and the child's own direct children this
    // node's global z-order.
    void addChild(eng::Node* child) override;
    void addChild(eng::Node* child, int localZOrder) override;
    using eng::Node::addChild;

    // Sets this node's global z-order; direct children drawn below it move to z + 1, the others
    // keep theirs.
    void setGlobalZOrder(int z);

protected:
    SNode() = default;
    friend struct eng::Creator;
};

LUMORA_HIDES_VIRTUAL_END
