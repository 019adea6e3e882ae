#pragma once
// Nodes that only fade and shrink out, then go: what one Vanish action per node does, frame for
// frame, done for all of them in one pass over a list (a busy board leaves hundreds of trails).
#include "engine/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Node;

class VanishGroup {
public:
    VanishGroup(float duration, uint8_t opacity, float scale);
    ~VanishGroup();
    VanishGroup(const VanishGroup&) = delete;
    VanishGroup& operator=(const VanishGroup&) = delete;

    // Starts `node` (already in the tree) vanishing, as runAction(Vanish::create(...)) would at
    // this moment: it takes its first step with the actions' next one, is held still while it is
    // not running or paused, and is removed with cleanup at the end. One taken off its parent by
    // anything else leaves the group there. The node is retained until then.
    void add(Node* node);
    size_t size() const { return _entries.size(); }

private:
    // One frame for every node, right after the actions' (the group's per-frame step).
    void step(float dt);

    struct Entry {
        RefPtr<Node> node;
        unsigned long addedAt; // the actions' updates begun when it was added
        double elapsed;
        uint8_t from;
        float startX, startY;
        bool started; // the start values are read at the first step, as Vanish does
    };
    float _duration;
    uint8_t _to;
    float _end;
    std::vector<Entry> _entries;
};

} // namespace eng
