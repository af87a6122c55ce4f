// The marker for enemies out of sight, in the real battle scene: it shows while enemies walk
// beyond the screen's left edge, counts them, grows as the first of them nears, goes once they
// are all in sight or the battle stands still, and sits on the left edge clear of the walk
// stick and the HUD at every screen shape.
#include "battle/enemies/enemy_edge_marker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/enemies/enemy.h"
#include "battle/hero/controllers.h"
#include "drawn_box.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;
using drawn::Box;
using drawn::drawnBox;

namespace {

struct Battle : scene_battle::Fixture {
    ObjectRef enemys, markerLayer;

    // No waves: only the enemies placed here; the hero outlives those that reach him.
    explicit Battle(Vec2 screen = {1280, 720}) : Fixture({.seed = 4, .screen = screen, .waves = false}) {
        w.find("Hero").getComponent<Controllers>()->godMode = true;
        enemys = w.find("Enemys");
        markerLayer = w.find("EnemyMarker");
        EXPECT_TRUE(markerLayer);
    }
    EnemyEdgeMarker& marker() { return *markerLayer.getComponent<EnemyEdgeMarker>(); }
    bool shown() { return marker().marker.activeInHierarchy(); }
    std::string count() { return marker().count.getComponent<Text>()->text; }
    float scale() { return marker().marker.localScale().x; }
    // An enemy standing at x (speed 0 keeps it there) or walking in.
    ObjectRef enemyAt(float x, float speed = 0) {
        ObjectRef e = app.loader().instantiatePrefab(w, "enemies/human");
        e.setParent(enemys, false);
        e.setPosition({x, 0, 0});
        e.getComponent<Enemy>()->speed = speed;
        return e;
    }
};

}  // namespace

TEST(EnemyEdgeMarker, CountsTheEnemiesBeyondTheLeftEdgeAndGrowsAsTheyNear) {
    Battle b;
    b.run(0.1f);
    EXPECT_FALSE(b.shown()) << "nobody out of sight";

    // The camera rests at x 20; its view at the default zoom reaches to about x -17.
    b.enemyAt(10);
    b.run(0.1f);
    EXPECT_FALSE(b.shown()) << "an enemy in sight is not marked";
    ObjectRef farOff = b.enemyAt(-50);
    b.enemyAt(-45);
    b.run(0.1f);
    ASSERT_TRUE(b.shown());
    EXPECT_EQ(b.count(), "2");
    EXPECT_EQ(b.marker().hidden(), 2);
    const float far = b.scale();

    // One walks up to just beyond the edge: the marker grows, the count holds.
    ObjectRef comer = b.enemyAt(-22, 3.2f);
    b.run(0.2f);
    EXPECT_EQ(b.count(), "3");
    EXPECT_LT(b.marker().nearestSeconds(), 2.f);
    EXPECT_GT(b.scale(), far);
    // ... and walks into view.
    b.run(3.f);
    EXPECT_EQ(b.count(), "2");
    EXPECT_EQ(b.scale(), far) << "the nearest hidden one is far again";

    // The dead and the dying are not counted.
    farOff.setName("dead");
    b.run(0.1f);
    EXPECT_EQ(b.count(), "1");
    comer.setActive(false);
    for (int i = 0; i < b.enemys.childCount(); ++i)
        if (b.enemys.child(i).name() != "dead") b.enemys.child(i).setLayer(9);
    b.run(0.1f);
    EXPECT_FALSE(b.shown());
}

TEST(EnemyEdgeMarker, GoesWhileTheBattleStandsStill) {
    Battle b;
    b.enemyAt(-50);
    b.run(0.1f);
    ASSERT_TRUE(b.shown());
    b.w.find("_GameSystem").broadcast("ButtonPress", b.w.find("b_pause"));
    b.run(0.1f);
    EXPECT_FALSE(b.shown()) << "paused";
    b.w.find("_GameSystem").broadcast("ButtonPress", b.w.find("b_play"));
    b.run(0.1f);
    EXPECT_TRUE(b.shown()) << "resumed";
}

TEST(EnemyEdgeMarker, SitsOnTheLeftEdgeClearOfTheWalkStickAndTheHudAtEveryShape) {
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{1600, 720}, Vec2{2340, 1080}, Vec2{2520, 1080}}) {
        Battle b(screen);
        const std::string where = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        b.enemyAt(-18.5f, 3.2f);  // about to walk into view: the marker at its largest
        b.run(0.1f);
        EXPECT_GT(b.scale(), 1.25f) << where;
        ASSERT_TRUE(b.shown()) << where;
        const Box m = drawnBox(b.w, b.marker().marker);
        EXPECT_TRUE(m.inside(screen.x, screen.y))
            << where << ": " << m.x0 << ".." << m.x1 << " x " << m.y0 << ".." << m.y1;
        EXPECT_LT(m.x0, 0.05f * screen.x) << where << ": at the left edge";
        EXPECT_GE(m.y1 - m.y0, 0.08f * screen.y) << where << ": big enough to see";
        std::vector<std::string> clear = {"JoystickBase1"};
        for (const char* hud : {"b_hunter", "b_guard", "b_cannon", "b_ability", "b_camera", "b_pause", "t_cam"})
            clear.push_back(hud);
        for (const std::string& name : clear) {
            ObjectRef o = b.w.find(name);
            ASSERT_TRUE(o) << name;
            EXPECT_FALSE(m.overlaps(drawnBox(b.w, o))) << where << ": the marker covers " << name;
        }
    }
}
