// The flying gold bag: its flight and what a hit pays.
#include "battle/enemies/flying_gold.h"

#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "engine/store/store.h"

using namespace engine;
using allies_test::AlliesProbe;
using allies_test::BattleWorld;

namespace {

struct Bag {
    ObjectRef root, collider;
    FlyingGold* gold = nullptr;
};

// The component sits on the collider, two levels below the root, while the tests read the flight
// from the root. The bag starts at x -150, y 0.5, well under the height it flies at.
Bag releaseBag(BattleWorld& b, ObjectRef effect, int32_t gold) {
    Bag bag;
    bag.root = b.w.create("flying_gold");
    bag.root.setPosition({-150, 0.5f, 0});
    ObjectRef mid = b.w.create("bag", bag.root);
    bag.collider = b.w.create("hit", mid);
    // This offset keeps the collider's position apart from the root's, so the effect check below
    // can tell which of the two was used.
    bag.collider.setLocalPosition({0.5f, -0.25f, 0});
    bag.collider.setTag("Enemy");
    bag.gold = &bag.collider.addComponent<FlyingGold>();
    bag.gold->gold = gold;
    bag.gold->gold_effect = effect;
    return bag;
}

}  // namespace

TEST(FlyingGold, RisesToNineteenThenBobsBetweenNineteenAndSixteenWhileDrifting) {
    BattleWorld b;
    Bag bag = releaseBag(b, {}, 10);
    const float dt = 1.f / 3;  // long steps overshoot the bounds
    b.w.frame(dt);
    EXPECT_NEAR(bag.root.position().y, 19.f - 4 * dt, 1e-4f) << "at 19 before its first step";
    std::vector<float> ys{bag.root.position().y};
    for (int i = 0; i < 12; ++i) {
        b.w.frame(dt);
        ys.push_back(bag.root.position().y);
    }
    // At 4 units a second a step is 1.3333. From 16.3333 the next step would reach 15, so the
    // height is held at 16 and the bag turns; from 18.6667 it would reach 20 and is held at 19.
    // The pattern repeats every six frames.
    const std::vector<float> expected = {17.6667f, 16.3333f, 16.f,     17.3333f, 18.6667f, 19.f,    17.6667f,
                                         16.3333f, 16.f,     17.3333f, 18.6667f, 19.f,     17.6667f};
    ASSERT_EQ(ys.size(), expected.size());
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], expected[i], 1e-3f) << i;
    EXPECT_EQ(ys[2], 16.f) << "put back exactly on the bound";
    EXPECT_EQ(ys[5], 19.f);
    // Thirteen frames have run, one before the loop and twelve in it: 7 * 13 / 3 = 30.33, so x
    // ends near -119.67.
    EXPECT_NEAR(bag.root.position().x, -150.f + 7.f * 13 * dt, 1e-3f);
}

TEST(FlyingGold, EveryHitBeforeTheRemovalPays) {
    BattleWorld b;
    auto& hub = b.w.create("_GameSystem").addComponent<AlliesProbe>();
    ObjectRef effect = b.w.create("gold_effect");
    b.w.markAsset(effect);
    b.w.store().set("gold", 500);
    Bag bag = releaseBag(b, effect, 30);
    b.w.frame(1.f / 60);
    // Two arrows in the same frame step, one with damage 0: both reach the root's subtree.
    bag.root.broadcast("Hitted", 61.f);
    bag.root.broadcast("Hitted", 0.f);
    // 500 + 30 + 30: the bag's gold is paid per hit, whatever the damage.
    EXPECT_EQ(b.w.store().get("gold"), 560);
    EXPECT_EQ(hub.golds, (std::vector<int32_t>{30, 30}));
    auto effects = b.copiesOf("gold_effect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].position(), bag.collider.position()) << "at the collider, not the root";
    // The root outlives both hits and is gone only after this frame, which is why the second one
    // could still pay.
    b.w.frame(1.f / 60);
    EXPECT_FALSE(bag.root.alive());
}
