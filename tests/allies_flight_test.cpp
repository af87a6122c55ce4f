// Allies' projectiles under the physics: a cannonball falls, bursts at the ground and its blast
// zone reaches the enemy standing there.
#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "battle/allies/on_cannon_ball.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;
using allies_test::AlliesProbe;

namespace {

struct Field {
    HeadlessApp app{AppOptions::inMemory()};
    World& w = app.world();

    Field() {
        for (const char* s : {"explosing", "arrow_hit"}) w.create(s).addComponent<AudioSource>().clip = s;
        ObjectRef dmgText = w.create("DmgText");
        dmgText.addComponent<Text>();
        dmgText.setPosition({0, -500, 0});
        ObjectRef ground = w.create("Ground");
        ground.setLayer(12);
        ground.setPosition({0, -1, 0});
        ground.addComponent<BoxCollider>().size = {200, 2, 4};
    }

    // An enemy root with two body parts and a head, two levels down, tagged "Enemy".
    ObjectRef enemyAt(float x) {
        ObjectRef root = w.create("enemy");
        root.setPosition({x, 0, 0});
        root.addComponent<AlliesProbe>();
        ObjectRef character = w.create("Character", root);
        for (auto [name, y] : {std::pair{"legs", 0.4f}, std::pair{"body", 1.2f}, std::pair{"head", 2.1f}}) {
            ObjectRef part = w.create(name, character);
            part.setLocalPosition({0, y, 0});
            part.setTag("Enemy");
            part.setLayer(10);
            part.addComponent<BoxCollider>().size = {0.8f, 0.7f, 1};
        }
        return root;
    }
};

}  // namespace

TEST(CannonballFlight, BurstsAtTheGroundAndItsBlastHurtsTheBodyPartsAround) {
    Field f;
    ObjectRef nearEnemy = f.enemyAt(1.5f);
    ObjectRef farEnemy = f.enemyAt(12.f);
    ObjectRef ball = f.app.loader().instantiatePrefab(f.w, "allies/cannonball");
    ASSERT_TRUE(ball);
    ball.setPosition({0, 6, 0});
    ball.getComponent<RigidBody>()->useGravity = true;
    ball.addComponent<OnCannonBall>();
    ball.broadcast("SetDmg", 35.f);
    for (int i = 0; i < 120 && ball.alive(); ++i) f.app.step(1.f / 60);
    EXPECT_FALSE(ball.alive()) << "gone at its first contact once the blast zone opened";
    // Legs and body, not the head; the far enemy is out of reach.
    EXPECT_EQ(nearEnemy.getComponent<AlliesProbe>()->hits, (std::vector<float>{35.f, 35.f}));
    EXPECT_TRUE(farEnemy.getComponent<AlliesProbe>()->hits.empty());
    EXPECT_EQ(f.w.find("explosing").getComponent<AudioSource>()->playCount(), 1u);
}
