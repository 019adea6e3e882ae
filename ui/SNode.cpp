/*
 * Passes a node's global z-order down as children are added, two levels deep, and lifts direct
 * children that lag behind when it changes.
 */
#include "ui/SNode.h"

SNode* SNode::create() {
    return eng::createInitialized<SNode>();
}

static void handDownGlobalZ(eng::Node* child, float z) {
    child->setGlobalZOrder(z);
    for (eng::Node* grandChild : child->getChildren())
        grandChild->setGlobalZOrder(z);
}

void SNode::addChild(eng::Node* child) {
    eng::Node::addChild(child);
    if (child && child->getParent() == this) handDownGlobalZ(child, getGlobalZOrder());
}

void SNode::addChild(eng::Node* child, int localZOrder) {
    eng::Node::addChild(child, localZOrder);
    if (child && child->getParent() == this) handDownGlobalZ(child, getGlobalZOrder());
}

// With z = 200, a child at 50 moves to 201 while one at 200 or 300 stays; grandchildren are not
// touched.
void SNode::setGlobalZOrder(int z) {
    eng::Node::setGlobalZOrder(static_cast<float>(z));
    for (eng::Node* child : getChildren()) {
        if (child->getGlobalZOrder() < static_cast<float>(z))
            child->setGlobalZOrder(static_cast<float>(z + 1));
    }
}
