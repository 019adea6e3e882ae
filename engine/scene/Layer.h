#pragma once
// A full-screen container node (anchor at its bottom-left corner, content size = visible size).
#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

} // namespace eng
