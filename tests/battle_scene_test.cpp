// The real "Battle" scene: every object the battle looks up is there, the HUD can be reached at
// every window shape, and a scripted battle shoots, spawns and counts levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/enemies/enemy.h"
#include "battle/enemies/scale_down.h"
#include "battle/hero/button_tap.h"
#include "battle/hero/camera_movement.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "scene/run_services.h"
#include "scene_battle.h"
#include "services/local_ads.h"

using namespace engine;

using Battle = scene_battle::Fixture;

TEST(BattleScene, HoldsEveryObjectTheBattleLooksUp) {
    Battle b;
    std::vector<std::string> names = {
        "Hero",        "_GameSystem", "MainGameRespawn", "Enemys",       "Ability",       "t_ability_cd",
        "GUI_Buttons", "t_gold",      "t_levelcurrent",  "t_cam",        "death_bg",      "text_afterdead",
        "Revive",      "Reward",      "DmgText",         "JoystickLeft", "JoystickRight", "JoystickBase2",
        "Stick2",      "arrow_fly",   "arrow_hit",       "enemy_death",  "explosing",     "cannon_shot",
        "b_ability",   "b_pause",     "b_play",          "b_menu",       "b_hunter",      "b_guard",
        "b_cannon",    "b_camera",    "b_revive"};
    for (int i = 1; i <= 10; ++i) names.push_back("Arrow" + std::to_string(i));
    for (const auto& n : names) EXPECT_TRUE(b.w.find(n)) << n;
    for (const char* n :
         {"b_ability", "b_pause", "b_play", "b_menu", "b_hunter", "b_guard", "b_cannon", "b_camera", "b_revive"}) {
        ObjectRef o = b.w.find(n);
        ASSERT_TRUE(o) << n;
        EXPECT_EQ(o.tag(), "Button") << n;
        EXPECT_NE(o.getComponent<BoxCollider>(), nullptr) << n;
    }
    EXPECT_EQ(b.w.find("explosing").getComponent<AudioSource>()->clip, "explosion");
    EXPECT_EQ(b.w.find("_GameSystem").getComponent<AudioSource>()->clip, "click");
    auto* cam = b.w.mainCamera().getComponent<CameraMovement>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->followed(), b.w.find("Hero"));
    EXPECT_TRUE(cam->newhero);
    EXPECT_FALSE(cam->newhero.activeSelf());
    EXPECT_EQ(b.w.find("t_levelcurrent").getComponent<Text>()->text, "HUMAN LEVEL 1");
    EXPECT_EQ(b.w.find("t_gold").getComponent<Text>()->text, "150");
    EXPECT_EQ(b.w.find("t_cam").getComponent<Text>()->text, "X2");
    EXPECT_EQ(b.w.store().get("record"), 1);
}

TEST(BattleScene, HudIsOnScreenAndReachableAtEveryWindowShape) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1560, 720}, Vec2{960, 720}}) {
        Battle b({.screen = screen});
        auto reachable = [&](ObjectRef button, bool leftSide) {
            ASSERT_TRUE(button);
            Vec2 p = b.screenOf(button);
            EXPECT_TRUE(p.x > 0 && p.x < screen.x && p.y > 0 && p.y < screen.y) << button.name() << " off screen";
            // Buttons used during play sit on the walking side, so a tap there arms no jump.
            if (leftSide) {
                EXPECT_LT(p.x, 0.4f * screen.x) << button.name();
            }
            EXPECT_EQ(buttonTap::hitButton(b.w, p), button) << button.name() << " at " << screen.x;
        };
        ObjectRef gui = b.w.find("GUI_Buttons");
        for (const char* n : {"b_ability", "b_pause", "b_hunter", "b_guard", "b_cannon", "b_camera"})
            reachable(gui.findChild(n), true);
        for (int zoom = 0; zoom < 3; ++zoom) {
            b.w.mainCamera().broadcast("SetZoom");
            b.app.step(1.f / 60);
            reachable(gui.findChild("b_pause"), true);
        }
        b.w.find("_GameSystem").broadcast("ButtonPress", gui.findChild("b_pause"));
        b.app.step(1.f / 60);
        reachable(gui.findChild("b_play"), true);
        reachable(gui.findChild("b_menu"), true);
        EXPECT_FALSE(b.screenOf(gui.findChild("b_pause")).x < screen.x);  // parked out of view

        ObjectRef death = b.w.find("death_bg");
        Vec3 p = death.localPosition();
        death.setLocalPosition({0, p.y, p.z});
        b.app.step(1.f / 60);
        reachable(death.findChild("b_revive"), false);
        reachable(death.findChild("b_menu"), false);
    }
}

TEST(BattleScene, ScriptedAimingShootsAndLevelsFollowTheTable) {
    Battle b;
    // Enemies reach the hero in about 20 s; he must outlive the first level here.
    b.w.find("Hero").getComponent<Controllers>()->godMode = true;
    b.w.input().setAxis("Horizontal2", -0.8f);
    b.w.input().setAxis("Vertical2", -0.3f);
    for (int i = 0; i < 60 * 23; ++i) b.app.step(1.f / 60);
    auto* fly = b.w.find("arrow_fly").getComponent<AudioSource>();
    EXPECT_GE(fly->playCount(), 20u);
    EXPECT_GE(b.w.find("Enemys").childCount(), 7);
    EXPECT_EQ(b.w.find("t_levelcurrent").getComponent<Text>()->text, "HUMAN LEVEL 2");
    EXPECT_EQ(b.w.store().get("record"), 2);
}

TEST(BattleScene, EnemiesKillTheHeroAndTheFrozenDeathScreenStillTakesTaps) {
    Battle b;
    ObjectRef death = b.w.find("death_bg");
    for (int i = 0; i < 60 * 60 && b.w.timeScale() != 0.f; ++i) b.app.step(1.f / 60);
    ASSERT_EQ(b.w.timeScale(), 0.f) << "the first wave never reached the hero";
    EXPECT_FALSE(b.w.find("Hero"));
    EXPECT_EQ(death.localPosition().x, 0.f);
    double frozenAt = b.w.scaledTime();
    b.app.step(1.f / 60);
    EXPECT_EQ(b.w.scaledTime(), frozenAt);

    ObjectRef menu = death.findChild("b_menu");
    ASSERT_TRUE(menu);
    Vec2 p = b.screenOf(menu);
    b.w.input().touchDown(1, p);
    b.w.input().touchUp(1, p);
    b.app.step(1.f / 60);
    b.app.step(1.f / 60);
    EXPECT_EQ(b.w.sceneName(), "MainMenu");
}

namespace {
// The hero touches an enemy; a second later his object is gone and the death screen shows.
void killHero(Battle& b) {
    ObjectRef foe = b.w.create("foe");
    foe.setTag("Enemy");
    b.w.find("Hero").getComponent<Controllers>()->onTrigger(foe.addComponent<BoxCollider>());
    for (int i = 0; i < 70; ++i) b.app.step(1.f / 60);
    foe.remove();
}
}  // namespace

// The death screen offers the video only while a spare hero waits: after the revive the next
// fall shows the offer as spent, a tap where the revive button stood shows no video, and the
// menu button still leads out.
TEST(BattleScene, TheReviveIsOfferedOnlyWhileASpareHeroIsLeft) {
    Battle b;
    ASSERT_TRUE(makeRunServices(b.w, b.app.loader()));  // the videos
    ObjectRef death = b.w.find("death_bg");
    ObjectRef revive = death.findChild("b_revive");
    ASSERT_TRUE(revive);
    auto tapAt = [&](Vec2 p) {
        b.w.input().touchDown(1, p);
        b.w.input().touchUp(1, p);
        for (int i = 0; i < 3; ++i) b.app.step(1.f / 60);
    };
    auto offered = [&] {
        return revive.activeInHierarchy() && buttonTap::hitButton(b.w, b.screenOf(revive)) == revive;
    };

    for (int i = 0; i < 60; ++i) b.app.step(1.f / 60);  // a video has loaded
    killHero(b);
    ASSERT_EQ(death.localPosition().x, 0.f);
    EXPECT_TRUE(offered()) << "first fall: the spare hero waits";
    ObjectRef spent = death.findChild("spent");
    EXPECT_FALSE(spent && spent.activeInHierarchy());
    Vec2 revivePlace = b.screenOf(revive);
    tapAt(revivePlace);
    ObjectRef video = b.w.find("AdOverlay");
    ASSERT_TRUE(video) << "the revive button shows a video";
    video.getComponent<AdOverlay>()->close();
    b.app.step(1.f / 60);

    b.w.find("Revive").setPosition({1, 1, 1});  // the video's reward
    for (int i = 0; i < 30; ++i) b.app.step(1.f / 60);
    ASSERT_TRUE(b.w.find("Hero")) << "the spare hero came in";
    ASSERT_NE(death.localPosition().x, 0.f);

    killHero(b);
    ASSERT_EQ(death.localPosition().x, 0.f) << "second fall";
    EXPECT_FALSE(offered());
    EXPECT_TRUE(spent && spent.activeInHierarchy()) << "the screen says the revive is spent";
    tapAt(revivePlace);
    EXPECT_FALSE(b.w.find("AdOverlay")) << "no video for a revive that cannot happen";
    EXPECT_EQ(death.localPosition().x, 0.f);
    tapAt(b.screenOf(death.findChild("b_menu")));
    b.app.step(1.f / 60);
    EXPECT_EQ(b.w.sceneName(), "MainMenu");
}

// An enemy walks into the hero with several of its hit boxes in the same physics step: his death
// starts once, and he sinks at the pace of one death.
TEST(BattleScene, SeveralEnemyContactsInOneStepStartOneDeath) {
    Battle b;
    ObjectRef hero = b.w.find("Hero");
    ASSERT_TRUE(hero);
    ObjectRef enemy = b.app.loader().instantiatePrefab(b.w, "enemies/human");
    enemy.getComponent<Enemy>()->stopMove = true;
    enemy.setPosition(hero.position());
    for (int i = 0; i < 10 && hero.getComponent<Controllers>(); ++i) b.app.step(1.f / 60);
    ASSERT_EQ(hero.getComponent<Controllers>(), nullptr) << "the enemy never touched the hero";
    int sinking = 0;
    for (Component* c : b.w.componentsOf<ScaleDown>()) sinking += c->object() == hero;
    EXPECT_EQ(sinking, 1);
    float y0 = hero.position().y;
    for (int i = 0; i < 30; ++i) b.app.step(1.f / 60);
    EXPECT_NEAR(y0 - hero.position().y, 0.65f * 0.5f, 0.02f);
}

TEST(BattleScene, TheFallingHeroKeepsHisHeadAndArm) {
    Battle b;
    ObjectRef hero = b.w.find("Hero");
    ObjectRef body = hero.findChild("character").findChild("body");
    ObjectRef head = hero.findChild("head").findChild("headArt");
    ObjectRef arm = hero.findChild("hand").findChild("armArt");
    ObjectRef bow = b.w.find("bow");
    ASSERT_TRUE(body && head && arm && bow);
    auto gaps = [&] {
        return std::vector<float>{distance(head.position(), body.position()), distance(arm.position(), body.position()),
                                  distance(bow.position(), body.position())};
    };
    ObjectRef foe = b.w.create("foe");
    foe.setTag("Enemy");
    hero.getComponent<Controllers>()->onTrigger(foe.addComponent<BoxCollider>());
    b.app.step(1.f / 60);
    std::vector<float> standing = gaps();
    float bodyTurn0 = body.eulerAngles().z, headTurn0 = head.eulerAngles().z;
    for (int i = 0; i < 40; ++i) b.app.step(1.f / 60);  // most of the fall, before the hero goes
    ASSERT_TRUE(hero);
    float bodyTurn = std::remainder(body.eulerAngles().z - bodyTurn0, 360.f);
    ASSERT_GT(std::fabs(bodyTurn), 30.f) << "the body falls";
    std::vector<float> fallen = gaps();
    for (size_t i = 0; i < standing.size(); ++i) EXPECT_NEAR(fallen[i], standing[i], 1e-3f) << i;
    EXPECT_NEAR(std::remainder(head.eulerAngles().z - headTurn0, 360.f), bodyTurn, 0.1f)
        << "the head turns with the body";
}

// At rest the right joystick's base sits clear of the hero, his bow and his name, and on screen,
// from 4:3 to the widest phones.
TEST(BattleScene, RightJoystickRestsClearOfTheHero) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1560, 720}, Vec2{960, 720}, Vec2{844, 390}, Vec2{1688, 780}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Battle b({.screen = screen});
        for (int i = 0; i < 30; ++i) b.app.step(1.f / 60);
        ObjectRef base = b.w.find("JoystickBase2"), bow = b.w.find("bow"), name = b.w.find("HeroName");
        ASSERT_TRUE(base && bow && name);
        auto* cam = b.w.mainCamera().getComponent<Camera>();
        // The bow's far tip and the end of the name, with a little room for the bow's curve.
        float heroRight = std::max(cam->worldToScreenPoint(bow.position() + Vec3{0.5f, 0, 0}).x,
                                   cam->worldToScreenPoint(name.position() + Vec3{1.2f, 0, 0}).x);
        float radius = 100.f * screen.y / 720.f;
        float x = base.position().x;
        EXPECT_GT(x - radius, heroRight);
        EXPECT_LE(x + radius, screen.x);
    }
}

// The hero's pace and jump belong to the battle's lengths: he walks faster than the slow kinds
// of enemy and slower than the fast ones (so a fast enemy catches a hero who runs away), and a
// tap on the right stick lifts him clear over the tallest enemy and back to the ground within
// a few seconds. The tutorial's hero walks and jumps as the battle's does.
TEST(BattleScene, TheHeroWalksAndJumpsAmongTheEnemiesAtTheBattlesScale) {
    Battle b;
    World& w = b.w;
    ObjectRef hero = w.find("Hero");
    ASSERT_TRUE(hero);
    auto* c = hero.getComponent<Controllers>();
    c->godMode = true;
    float slowest = 1e9f, fastest = 0, tallest = 0;
    for (const char* k : {"human", "human2", "human3", "lizard", "zombie", "skelet", "demon", "epic_demon", "elder",
                          "ghost", "death", "lord"}) {
        ObjectRef e = b.app.loader().instantiatePrefab(w, std::string("enemies/") + k);
        e.setPosition({-60, 0, 0});
        const float s = e.getComponent<Enemy>()->speed;
        slowest = std::min(slowest, s), fastest = std::max(fastest, s);
        for (auto* box : e.getComponentsInChildren<BoxCollider>()) {
            ObjectRef o = box->object();
            tallest = std::max(tallest, o.transformPoint(box->center + Vec3{0, box->size.y / 2, 0}).y);
        }
        e.remove();
    }
    b.app.step(1.f / 60);
    ASSERT_GT(tallest, 1.f);

    // A second of the left stick held fully left, from a standstill.
    const float x0 = hero.position().x;
    w.input().setAxis("Horizontal", -1);
    for (int i = 0; i < 60; ++i) b.app.step(1.f / 60);
    w.input().setAxis("Horizontal", 0);
    const float pace = x0 - hero.position().x;
    EXPECT_GT(pace, 1.5f * slowest) << "the hero outwalks the slow kinds";
    EXPECT_LT(pace, fastest) << "the fast kinds outwalk the hero";
    for (int i = 0; i < 120; ++i) b.app.step(1.f / 60);  // the glide dies out

    std::string err;
    b.app.setScript(parseInputScript("1 tap JoystickRight\n", err));
    ASSERT_TRUE(err.empty()) << err;
    float peak = 0;
    int airborne = 0;
    for (int i = 0; i < 600 && (airborne == 0 || c->inAir()); ++i) {
        b.app.step(1.f / 60);
        if (c->inAir()) ++airborne, peak = std::max(peak, hero.position().y);
    }
    ASSERT_GT(airborne, 0) << "the tap made the hero jump";
    EXPECT_FALSE(c->inAir()) << "and he lands";
    EXPECT_GT(peak, tallest) << "clear over the tallest enemy";
    EXPECT_LT(peak, 2 * tallest) << "a hop among the figures, not a leap out of the field";

    // A hired hunter hops with the same fixed impulse within its first 25 s, as low as the hero.
    ObjectRef hunter = b.app.loader().instantiatePrefab(w, "allies/hunter");
    hunter.setPosition({41, 0, 0});
    float hop = 0;
    for (int i = 0; i < 25 * 60; ++i) {
        b.app.step(1.f / 60);
        hop = std::max(hop, hunter.position().y);
    }
    EXPECT_GT(hop, tallest / 2) << "the hunter hopped";
    EXPECT_LT(hop, 2 * tallest) << "a hop among the figures, not a leap out of the field";
    hunter.remove();

    for (const char* prefab : {"hero/hero", "tutorial/hero"}) {
        ObjectRef h = b.app.loader().instantiatePrefab(w, prefab);
        EXPECT_FLOAT_EQ(h.getComponent<Controllers>()->Speed, c->Speed) << prefab;
        EXPECT_FLOAT_EQ(h.getComponent<RigidBody>()->mass, hero.getComponent<RigidBody>()->mass) << prefab;
        h.remove();
    }
}
