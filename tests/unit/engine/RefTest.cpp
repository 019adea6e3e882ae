/*
 * Follows reference counts from creation to destruction by letting Probe nodes count their own
 * deaths. The tests drain the autorelease pool by hand, which leaves the references held by the
 * test, a parent or a RefVector as the ones that keep a probe alive.
 */
#include "tests/unit/engine/EngineTestSupport.h"

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"

using namespace eng;
using enginetest::EngineTest;

namespace {
class Probe : public Node {
public:
    // A probe whose init step reports `ok`; it counts its destruction in `destroyed`.
    static Probe* create(int* destroyed, bool ok = true) {
        // The counter is set before `ok` is returned, because a rejected probe is destroyed at
        // once and its destructor writes through the pointer.
        return createInitializedWith<Probe>([&](Probe& p) {
            p._destroyed = destroyed;
            return ok;
        });
    }
    // The counter is a local of the test, so every probe has to die before the test returns;
    // TearDown would be too late.
    ~Probe() override { ++*_destroyed; }

private:
    int* _destroyed = nullptr;
};
} // namespace

class RefTest : public EngineTest {};

TEST_F(RefTest, CreateAutoreleasesWhatInitAcceptsAndDestroysWhatItRejects) {
    int destroyed = 0;
    Probe* accepted = Probe::create(&destroyed, true);
    ASSERT_NE(accepted, nullptr);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(accepted));
    EXPECT_EQ(accepted->getReferenceCount(), 1u);

    EXPECT_EQ(Probe::create(&destroyed, false), nullptr);
    EXPECT_EQ(destroyed, 1) << "a rejected object is destroyed at once, not left to the pool";
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 1u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefTest, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int destroyed = 0;
    Probe* kept = Probe::create(&destroyed);
    Probe::create(&destroyed);
    kept->retain();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 1);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefTest, ParentKeepsChildAliveAndRemovalReleasesIt) {
    int destroyed = 0;
    auto* parent = Node::create();
    parent->retain();
    auto* child = Probe::create(&destroyed);
    parent->addChild(child);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(destroyed, 0);
    // After the drain the one reference left is the parent's, so the removal below destroys the
    // child.
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->removeFromParent();
    EXPECT_EQ(destroyed, 1);
    // A second removal of the same (now absent) child is a no-op.
    parent->removeChild(child);
    parent->release();
}

TEST_F(RefTest, DestroyingParentReleasesWholeTree) {
    int destroyed = 0;
    auto* root = Node::create();
    root->retain();
    auto* mid = Probe::create(&destroyed);
    root->addChild(mid);
    mid->addChild(Probe::create(&destroyed));
    AutoreleasePool::getInstance()->clear();
    root->release();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefTest, RefVectorRetainsWhatItHolds) {
    int destroyed = 0;
    {
        RefVector<Probe> list;
        list.pushBack(Probe::create(&destroyed));
        list.pushBack(Probe::create(&destroyed));
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(destroyed, 0);
        // The copy takes references of its own. Erasing the first probe from `list` therefore
        // destroys nothing until `copy` is cleared, and the second probe lives until `list` leaves
        // the scope.
        RefVector<Probe> copy = list;
        list.erase(0);
        EXPECT_EQ(destroyed, 0);
        copy.clear();
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);
}
