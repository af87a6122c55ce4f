// Component storage: a component keeps its place while it lives, freed slots are used again
// for components that start afresh, and the classes that do not fit a pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

class PoolLayoutA : public Component {
public:
    int32_t value = 0;
    static void describe(Describe<PoolLayoutA>& d) { d.field("value", &PoolLayoutA::value); }
};
ENGINE_COMPONENT(PoolLayoutA)

class PoolLayoutB : public Component {
public:
    float weight = 0;
    // A long string owns heap memory, so a slot that is reused without proper construction and
    // destruction would show in the label or as a leak.
    std::string label;
};
ENGINE_COMPONENT(PoolLayoutB)

// Used by the reuse test only, so that its pool holds no slots freed by other tests.
class PoolReuse : public Component {
public:
    float weight = 0;
    std::string label;
};
ENGINE_COMPONENT(PoolReuse)

class alignas(64) PoolAligned : public Component {
public:
    // Sixteen floats fill 64 bytes, the same as the alignment the class asks for.
    float lane[16] = {};
};
ENGINE_COMPONENT(PoolAligned)

class PoolLarge : public Component {
public:
    unsigned char bytes[3000] = {};
};
ENGINE_COMPONENT(PoolLarge)

class PoolThreaded : public Component {
public:
    // Holds a number that names its thread and its index, so a slot given to two owners shows up
    // as a wrong value.
    int32_t value = 0;
};
ENGINE_COMPONENT(PoolThreaded)

bool gThrowOnCopy = false;
class PoolThrowing : public Component {
public:
    PoolThrowing() = default;
    PoolThrowing(const PoolThrowing& o) : Component(o) {
        // The throw comes after the base part is built, so the failed copy has to unwind that part
        // as well as return its storage.
        if (gThrowOnCopy) throw std::runtime_error("copy refused");
    }
};
ENGINE_COMPONENT(PoolThrowing)

TEST(ComponentPool, AComponentKeepsItsPlaceAndValuesWhileOthersComeAndGo) {
    World w;
    std::vector<PoolLayoutA*> as;
    std::vector<ObjectRef> objects;
    for (int i = 0; i < 200; ++i) {
        ObjectRef o = w.create("o");
        as.push_back(&o.addComponent<PoolLayoutA>());
        o.addComponent<PoolLayoutB>().label = "a label long enough to live on the heap";
        objects.push_back(o);
    }
    // The copy is taken while the value is still 0, and must stay apart from the original, which
    // later gets 7.
    ObjectRef copy = w.instantiate(objects[7]);
    // Removal waits for the end of the frame, so the loop below may still write through the
    // pointers of the removed components. After the frame only the odd entries may be used.
    for (int i = 0; i < 200; i += 2) objects[size_t(i)].remove();
    for (int i = 0; i < 200; ++i) as[size_t(i)]->value = i;
    w.frame(1.f / 60);
    // These 50 components may take any of the 100 freed slots. If one landed on a survivor, its -1
    // would replace the value checked below.
    for (int i = 0; i < 50; ++i) w.create("new").addComponent<PoolLayoutA>().value = -1;
    for (int i = 1; i < 200; i += 2) {
        EXPECT_EQ(objects[size_t(i)].getComponent<PoolLayoutA>(), as[size_t(i)]);
        EXPECT_EQ(as[size_t(i)]->value, i);
        EXPECT_EQ(objects[size_t(i)].getComponent<PoolLayoutB>()->label, "a label long enough to live on the heap");
    }
    EXPECT_EQ(copy.getComponent<PoolLayoutA>()->value, 0);  // copied before the values were set
}

// Every round fills n components, dirties them and frees them all, so the next round would see
// weight 2 or an old label if a reused slot were not built anew.
TEST(ComponentPool, FreedSlotsAreUsedAgainAndWhatIsMadeThereStartsAfresh) {
    World w;
    const detail::ComponentPool& pool = detail::poolOf<PoolReuse>();
    // More than a sanitized build holds back before it hands a freed slot out again.
    const size_t n = detail::ComponentPool::kQuarantine + 8;
    std::vector<size_t> made;
    for (int round = 0; round < 4; ++round) {
        std::vector<ObjectRef> holders;
        for (size_t i = 0; i < n; ++i) {
            holders.push_back(w.create("holder"));
            PoolReuse& c = holders.back().addComponent<PoolReuse>();
            EXPECT_EQ(c.weight, 0.f) << round << " " << i;
            EXPECT_TRUE(c.label.empty()) << round << " " << i;
            c.weight = 2;
            c.label = "a label long enough to live on the heap";
        }
        // The exact count holds only because no other test makes this class: the pool belongs to
        // the class, not to the world.
        EXPECT_EQ(pool.slotsInUse(), n);
        for (ObjectRef h : holders) h.remove();
        w.frame(1.f / 60);
        EXPECT_EQ(pool.slotsInUse(), 0u);
        made.push_back(pool.slotsMade());
    }
    // Once the freed slots outnumber those a sanitized build holds back, rounds of the same
    // size take no more memory.
    EXPECT_EQ(made[3], made[2]);
    // A round needs n slots while at most kQuarantine, which is n - 8, are held back: 2n - 8 in
    // all, within this bound.
    EXPECT_LE(made[3], 2 * n);
}

#ifdef ENGINE_POOL_ASAN
TEST(ComponentPool, AUseOfAFreedComponentIsCaughtAfterOthersAreMade) {
    World w;
    ObjectRef o = w.create("o");
    PoolLayoutB* gone = &o.addComponent<PoolLayoutB>();
    gone->removeSelf();
    w.frame(1.f / 60);
    for (int i = 0; i < 8; ++i) w.create("next").addComponent<PoolLayoutB>();
    // The read is volatile so that the compiler cannot drop it as unused. The death check runs it
    // in a child process, so the test itself goes on.
    EXPECT_DEATH((void)*static_cast<volatile float*>(&gone->weight), "use-after-poison");
}
#endif

TEST(ComponentPool, ClassesOutsideThePoolsAndComponentsMadeWithNew) {
    World w;
    ObjectRef o = w.create("o");
    auto* aligned = &o.addComponent<PoolAligned>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    auto* large = &o.addComponent<PoolLarge>();
    // Writing the last byte shows that the storage and the copy cover the whole 3000 bytes.
    large->bytes[2999] = 7;
    auto copy = w.instantiate(o);
    EXPECT_EQ(copy.getComponent<PoolLarge>()->bytes[2999], 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.getComponent<PoolAligned>()) % 64, 0u);
    // Made with new, outside the registry, and freed through the base class.
    std::unique_ptr<Component> loose = std::make_unique<PoolLayoutB>();
    // Deleting through the base pointer must reach the right destructor and the matching aligned
    // delete, although neither object came from the registry.
    std::unique_ptr<Component> looseAligned = std::make_unique<PoolAligned>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(looseAligned.get()) % 64, 0u);
    static_cast<PoolLayoutB&>(*loose).label = "a label long enough to live on the heap";
    loose.reset();
    looseAligned.reset();
    o.remove();
    copy.remove();
    w.frame(1.f / 60);
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(ComponentPool, ACopyThatFailsGivesItsSlotBack) {
    const ComponentType& type = ComponentRegistry::typeOf<PoolThrowing>();
    const detail::ComponentPool& pool = detail::poolOf<PoolThrowing>();
    std::unique_ptr<Component> original = type.make();
    std::unique_ptr<Component> probe = type.make();
    // One component has been made and freed before the count is read, so the pool has already had
    // a slot returned. The original keeps its own slot throughout.
    probe.reset();
    const size_t inUse = pool.slotsInUse();
    // The flag is global, so it is raised for this one call only; left on, it would make later
    // copies of the class throw.
    gThrowOnCopy = true;
    EXPECT_THROW(type.clone(*original), std::runtime_error);
    gThrowOnCopy = false;
    // The copy took a slot and gave it back.
    EXPECT_EQ(pool.slotsInUse(), inUse);
    std::unique_ptr<Component> next = type.make();
    EXPECT_EQ(pool.slotsInUse(), inUse + 1);
}

TEST(ComponentPool, ThreadsMakeAndFreeComponentsAtOnce) {
    const ComponentType& type = ComponentRegistry::typeOf<PoolThreaded>();
    std::vector<std::thread> threads;
    // Each thread writes only its own counter, so no lock is needed, and the counters are read
    // after the joins.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Component>> mine;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 500; ++i) {
                    mine.push_back(type.make());
                    // Thread 2 stores 2000007 in its item 7. Indexes stay below 500, so the ranges
                    // of two threads never overlap.
                    static_cast<PoolThreaded&>(*mine.back()).value = t * 1000000 + i;
                }
                for (int i = 0; i < 500; ++i)
                    if (static_cast<PoolThreaded&>(*mine[size_t(i)]).value != t * 1000000 + i) ++bad[size_t(t)];
                // Frees all 500 at once while other threads may be making theirs, so slots pass
                // between threads from round to round.
                mine.clear();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
