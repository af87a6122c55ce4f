// Random outfits: one draw per part row, shared hands and feet, a shield on about half.
#include "battle/enemies/enemy_sprite.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/render/render_components.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {
std::string spriteOf(ObjectRef o) {
    return o.getComponent<SpriteRenderer>()->sprite.name();
}
}  // namespace

TEST(EnemyOutfit, SharedHandsAndFeetAndAShieldOnAboutHalf) {
    EnemyField f;
    constexpr int kEnemies = 2000;
    std::vector<ObjectRef> enemies;
    for (int i = 0; i < kEnemies; ++i) enemies.push_back(f.app.loader().instantiatePrefab(f.world, "test/dressed"));
    f.step();  // outfits are drawn when they first become active; weapons go at the end of it

    int shields = 0;
    std::map<std::string, int> heads, hands;
    for (ObjectRef e : enemies) {
        ObjectRef ch = e.findChild("Character");
        ObjectRef arm = ch.findChild("arm");
        EXPECT_EQ(spriteOf(ch.findChild("hat")), "t/hat_template");  // empty list: template sprite
        EXPECT_EQ(spriteOf(arm.findChild("hand1")), spriteOf(ch.findChild("hand2")));
        EXPECT_EQ(spriteOf(ch.findChild("foot1")), spriteOf(ch.findChild("foot2")));
        ++heads[spriteOf(ch.findChild("head"))];
        ++hands[spriteOf(ch.findChild("hand2"))];

        const int32_t yes = e.getComponent<EnemySprite>()->shieldYes();
        ObjectRef weapon = arm.findChild("weapon");
        ObjectRef shield = arm.findChild("ShieldA (copy)");
        if (!shield) shield = arm.findChild("ShieldB (copy)");
        if (yes == 1) {
            ++shields;
            EXPECT_FALSE(weapon.alive());
            ASSERT_TRUE(shield.alive());
            // The shield takes the weapon's place and pose under the weapon's parent.
            EXPECT_LT(distance(shield.localPosition(), Vec3{0.5f, 0.25f, 0}), 1e-4f);
            EXPECT_NEAR(shield.eulerAngles().z, 45.f, 1e-3f);
        } else {
            EXPECT_EQ(yes, 0);
            EXPECT_TRUE(weapon.alive());
            EXPECT_FALSE(shield.alive());
        }
    }
    EXPECT_GT(shields, kEnemies * 45 / 100);
    EXPECT_LT(shields, kEnemies * 55 / 100);
    // Every choice turns up.
    EXPECT_EQ(heads.size(), 3u);
    EXPECT_EQ(hands.size(), 4u);
}

TEST(EnemyOutfit, NoShieldTemplatesKeepsTheWeapon) {
    EnemyField f;
    for (int i = 0; i < 40; ++i) {
        ObjectRef e = f.app.loader().instantiatePrefab(f.world, "test/dressed");
        e.getComponent<EnemySprite>()->Shields.clear();
        f.step();
        EXPECT_TRUE(e.findChild("Character").findChild("arm").findChild("weapon").alive());
    }
}
