// Component storage: one class's components side by side, addresses kept while they live,
// slots given back and reused, and the classes that do not fit a pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

// Used by the layout test only, so its pool starts empty.
class PoolLayoutA : public Component {
public:
    int32_t value = 0;
    static void describe(Describe<PoolLayoutA>& d) { d.field("value", &PoolLayoutA::value); }
};
ENGINE_COMPONENT(PoolLayoutA)

class PoolLayoutB : public Component {
public:
    float weight = 0;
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
    int32_t value = 0;
};
ENGINE_COMPONENT(PoolThreaded)

bool gThrowOnCopy = false;
class PoolThrowing : public Component {
public:
    PoolThrowing() = default;
    PoolThrowing(const PoolThrowing& o) : Component(o) {
        if (gThrowOnCopy) throw std::runtime_error("copy refused");
    }
};
ENGINE_COMPONENT(PoolThrowing)

TEST(ComponentPool, ClassesMadeInTurnLieEachInItsOwnStream) {
    World w;
    std::vector<PoolLayoutA*> as;
    std::vector<ObjectRef> objects;
    for (int i = 0; i < 200; ++i) {
        ObjectRef o = w.create("o");
        as.push_back(&o.addComponent<PoolLayoutA>());
        o.addComponent<PoolLayoutB>().label = "a label long enough to live on the heap";
        objects.push_back(o);
    }
    for (size_t i = 1; i < as.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(as[i]) - reinterpret_cast<uintptr_t>(as[i - 1]), sizeof(PoolLayoutA))
            << i;
    // Copies of a template keep to the stream, and every component keeps its address and
    // its values while others come and go.
    ObjectRef copy = w.instantiate(objects[7]);
    for (int i = 0; i < 200; i += 2) objects[size_t(i)].remove();
    for (int i = 0; i < 200; ++i) as[size_t(i)]->value = i;
    w.frame(1.f / 60);
    for (int i = 1; i < 200; i += 2) {
        EXPECT_EQ(objects[size_t(i)].getComponent<PoolLayoutA>(), as[size_t(i)]);
        EXPECT_EQ(as[size_t(i)]->value, i);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.getComponent<PoolLayoutA>()) - reinterpret_cast<uintptr_t>(as.back()),
              sizeof(PoolLayoutA));
}

TEST(ComponentPool, AFreedSlotIsHandedOutAgainMadeAfresh) {
    World w;
    ObjectRef o = w.create("o");
    // More freed slots than a sanitized build holds back, freed first to last.
    const size_t n = detail::ComponentPool::kQuarantine + 8;
    std::vector<ObjectRef> holders;
    std::vector<PoolReuse*> freed;
    for (size_t i = 0; i < n; ++i) {
        holders.push_back(w.create("holder"));
        PoolReuse* c = &holders.back().addComponent<PoolReuse>();
        c->weight = 2;
        c->label = "a label long enough to live on the heap";
        freed.push_back(c);
    }
    for (PoolReuse* c : freed) {
        c->removeSelf();
        w.frame(1.f / 60);
    }
    EXPECT_EQ(holders.front().getComponent<PoolReuse>(), nullptr);
    PoolReuse* again = &o.addComponent<PoolReuse>();
#ifdef ENGINE_POOL_ASAN
    EXPECT_EQ(again, freed.front());  // the one that waited longest
#else
    EXPECT_EQ(again, freed.back());  // the one freed last, still warm
#endif
    EXPECT_EQ(again->weight, 0.f);  // made afresh
    EXPECT_TRUE(again->label.empty());
}

#ifdef ENGINE_POOL_ASAN
TEST(ComponentPool, AUseOfAFreedComponentIsCaughtAfterOthersAreMade) {
    World w;
    ObjectRef o = w.create("o");
    PoolLayoutB* gone = &o.addComponent<PoolLayoutB>();
    gone->removeSelf();
    w.frame(1.f / 60);
    for (int i = 0; i < 8; ++i) w.create("next").addComponent<PoolLayoutB>();
    EXPECT_DEATH((void)*static_cast<volatile float*>(&gone->weight), "use-after-poison");
}
#endif

TEST(ComponentPool, ClassesOutsideThePoolsAndComponentsMadeWithNew) {
    World w;
    ObjectRef o = w.create("o");
    auto* aligned = &o.addComponent<PoolAligned>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    auto* large = &o.addComponent<PoolLarge>();
    large->bytes[2999] = 7;
    auto copy = w.instantiate(o);
    EXPECT_EQ(copy.getComponent<PoolLarge>()->bytes[2999], 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.getComponent<PoolAligned>()) % 64, 0u);
    // Made with new, outside the registry, and freed through the base class.
    std::unique_ptr<Component> loose = std::make_unique<PoolLayoutB>();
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
    probe.reset();
    const size_t inUse = pool.slotsInUse();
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
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::unique_ptr<Component>> mine;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 500; ++i) {
                    mine.push_back(type.make());
                    static_cast<PoolThreaded&>(*mine.back()).value = t * 1000000 + i;
                }
                for (int i = 0; i < 500; ++i)
                    if (static_cast<PoolThreaded&>(*mine[size_t(i)]).value != t * 1000000 + i) ++bad[size_t(t)];
                mine.clear();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(bad, std::vector<int>(4, 0));
}

}  // namespace
