#pragma once
// Runs every node's actions once per frame, in the order they were started.
#include <cstddef>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAllActions();

private:
    struct Entry {
        Action* action;  // retained
        Node* target;    // retained while the action runs
        bool paused;
        bool removed;
    };
    std::vector<Entry> _entries;
    bool _updating = false;
    void compact();
    void retire(Entry& e);
};

} // namespace eng
