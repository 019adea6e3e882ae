#pragma once
// Runs every node's actions once per frame. Actions are kept per target, so stopping or pausing
// the actions of one node costs nothing in the number of other running actions; targets run in
// the order they got their first action, each target's actions in the order they were started.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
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
    // How many updates have begun: an action started before the n-th takes its first step there.
    unsigned long getUpdateCount() const { return _updateCount; }

private:
    struct Record {
        Node* target;                 // retained while it has actions
        std::vector<Action*> actions; // retained; nullptr marks a removed slot until compaction
        bool paused;
        size_t live;
    };
    Record* find(const Node* target) const;
    // Takes one action out: it is stopped at once and released at the next compaction.
    void retire(Record* record, size_t slot);
    // Drops removed slots and releases retired actions; with purgeRecords also the records left
    // without actions, releasing their targets. That walks every record, so it happens once a
    // frame (and when everything is removed); until then an emptied record keeps its target.
    void compact(bool purgeRecords = false);

    std::vector<Record*> _records;
    std::unordered_map<const Node*, Record*> _byTarget;
    std::vector<Action*> _retired;
    std::vector<Record*> _dirtyRecords;
    // Records and lists kept for their memory: targets come and go every frame (trails, bursts).
    std::vector<Record*> _freeRecords;
    std::vector<Node*> _deadTargets;
    bool _updating = false;
    unsigned long _updateCount = 0;
};

} // namespace eng
