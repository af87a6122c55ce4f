// What the battle camera shows, through the real scene, its art and the drawn frame, at every
// zoom step and phone shape from 4:3 to 21:9, with the camera at rest beside the hero: every spot
// where a hired ally stands is on the screen, and an enemy walking in from the spawner is on the
// screen for a good while before the first shooter can reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "allies_reach.h"
#include "battle/enemies/enemy.h"
#include "battle/hero/controllers.h"
#include "drawn_box.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;
using drawn::Box;
using drawn::drawnBox;

namespace {

using scene_battle::kFrame;
// An enemy is on the screen at least this long, walking, before any shot can reach it.
constexpr float kLeastSecondsInSight = 2.f;

struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{1024, 768}, {1280, 720}, {1600, 720}, {2340, 1080}, {2520, 1080}};

struct Field : scene_battle::Fixture {
    ObjectRef hero;
    Vec3 spawnPoint;

    Field(Shape shape, int zoom)
        : Fixture({.seed = 3,
                   .screen = {float(shape.width), float(shape.height)},
                   .stored = {{"zoom", zoom}},
                   .frames = 0}) {
        ObjectRef spawner = w.find("MainGameRespawn");
        spawnPoint = spawner.position();
        spawner.setActive(false);  // the tests place their own enemies
        hero = w.find("Hero");
        hero.getComponent<Controllers>()->godMode = true;
        // The camera settles (3 s) and glides to its rest beside the standing hero.
        run(6.f);
    }
    // Where the two joysticks are drawn at rest (ring and knob): what they cover of the field.
    std::vector<Box> sticks() {
        std::vector<Box> boxes;
        for (const char* name : {"JoystickBase1", "Stick1", "JoystickBase2", "Stick2"}) {
            ObjectRef o = w.find(name);
            EXPECT_TRUE(o) << name;
            if (o) boxes.push_back(drawnBox(w, o));
        }
        return boxes;
    }
    bool underAStick(const Box& b) {
        for (const Box& s : sticks())
            if (b.overlaps(s)) return true;
        return false;
    }
    // A copy of the template the hub hires with this button, moved to a spot of its range.
    ObjectRef hireAt(const char* button, Vec3 spot) {
        hub.broadcast("ReceiveGold", int32_t(1000));
        std::vector<ObjectRef> before = w.roots();
        hub.broadcast("ButtonPress", w.find(button));
        for (ObjectRef r : w.roots())
            if (std::find(before.begin(), before.end(), r) == before.end()) {
                r.setPosition(spot);
                return r;
            }
        ADD_FAILURE() << button << " hired nobody";
        return {};
    }
};

// The farthest to the left of the hero a full-drag arrow comes down (at the best angle), through
// the physics: where an enemy first walks into the hero's reach, plus the width of a figure.
float heroReachX(Field& f) {
    ObjectRef bow = f.w.find("hands");
    EXPECT_TRUE(bow);
    const Vec3 from = bow.position();
    float farthest = from.x;
    for (float angle = 20; angle <= 70; angle += 2.5f) {
        ObjectRef arrow = f.app.loader().instantiatePrefab(f.w, "projectiles/arrow");
        arrow.setPosition(from);
        auto* body = arrow.getComponent<RigidBody>();
        body->useGravity = true;
        const float a = (180.f - angle) * kDegToRad;
        body->addImpulse(Vec3{std::cos(a), std::sin(a), 0} * 21.f);  // the impulse of a full drag
        for (int i = 0; i < 600 && arrow.position().y > 0; ++i) f.app.step(kFrame);
        farthest = std::min(farthest, arrow.position().x);
        arrow.remove();
    }
    f.app.step(kFrame);
    return farthest - 1.f;
}

}  // namespace

TEST(FieldView, EveryAllySpotIsOnTheScreenAtEveryZoomAndShape) {
    for (Shape shape : kShapes) {
        for (int zoom = 1; zoom <= 3; ++zoom) {
            Field f(shape, zoom);
            const std::string where =
                std::to_string(shape.width) + "x" + std::to_string(shape.height) + " zoom " + std::to_string(zoom);
            struct Spot {
                const char* button;
                Vec3 at;
            } spots[] = {{"b_hunter", {41, 0, 0}},
                         {"b_guard", {38.1f, 13, 0}},
                         {"b_guard", {45.1f, 13, 0}},
                         {"b_cannon", {34.1f, 11, 0}},
                         {"b_cannon", {39.1f, 11, 0}}};
            for (const Spot& s : spots) {
                ObjectRef ally = f.hireAt(s.button, s.at);
                f.run(0.1f);
                const Box b = drawnBox(f.w, ally);
                if (b.empty()) {
                    ADD_FAILURE() << where << ": " << s.button << " at x " << s.at.x << " is off the screen";
                } else {
                    EXPECT_TRUE(b.inside(float(shape.width), float(shape.height)))
                        << where << ": " << s.button << " at x " << s.at.x << " covers pixels " << b.x0 << ".." << b.x1
                        << " x " << b.y0 << ".." << b.y1;
                    EXPECT_FALSE(f.underAStick(b))
                        << where << ": a joystick covers the " << s.button << " at x " << s.at.x;
                }
                ally.remove();
                f.run(kFrame);
            }
        }
    }
}

TEST(FieldView, AnEnemyWalkingInIsInSightWellBeforeAnyShotReachesIt) {
    std::string table =
        "seconds in sight (and clear of the joysticks) before the first shooter's reach, fastest enemy, zoom 1 / 2 / "
        "3:";
    for (Shape shape : kShapes) {
        table += "\n  " + std::to_string(shape.width) + "x" + std::to_string(shape.height) + ":";
        for (int zoom = 1; zoom <= 3; ++zoom) {
            Field f(shape, zoom);
            // The first place any shooter reaches: the hero's arrows, or a guard or cannon at
            // the leftmost spot of its range shooting as far as its reach goes.
            const float reachX = std::min({heroReachX(f), allies_reach::kGuardLeftmostX - allies_reach::kGuard.farthest,
                                           allies_reach::kCannonLeftmostX - allies_reach::kCannon.farthest});
            // The fastest kind walks in from the spawner.
            float fastest = 0;
            std::string kind;
            for (const char* k : {"human", "human2", "human3", "lizard", "zombie", "skelet", "demon", "epic_demon",
                                  "elder", "ghost", "death", "lord"}) {
                ObjectRef t = f.app.loader().instantiatePrefab(f.w, std::string("enemies/") + k);
                if (float s = t.getComponent<Enemy>()->speed; s > fastest) fastest = s, kind = k;
                t.remove();
            }
            ObjectRef enemy = f.app.loader().instantiatePrefab(f.w, "enemies/" + kind);
            enemy.setParent(f.w.find("Enemys"), false);
            enemy.setPosition(f.spawnPoint);
            // The frames it is in sight, and those of them it is also clear of both joysticks
            // (drawn see-through, but a thumb rests on them).
            int seen = 0, clear = 0;
            const Vec2 screen = f.w.screenSize();
            for (int i = 0; i < 60 * 60 && enemy.position().x < reachX; ++i) {
                f.app.step(kFrame);
                const Box b = drawnBox(f.w, enemy);
                if (!b.inside(screen.x, screen.y)) continue;
                ++seen;
                if (!f.underAStick(b)) ++clear;
            }
            ASSERT_GE(enemy.position().x, reachX) << "the enemy walks into reach";
            const float inSight = float(seen) * kFrame, inTheOpen = float(clear) * kFrame;
            char cell[32];
            std::snprintf(cell, sizeof cell, " %.1f (%.1f)", inSight, inTheOpen);
            table += cell;
            EXPECT_GE(inSight, kLeastSecondsInSight)
                << shape.width << "x" << shape.height << " zoom " << zoom << ": a " << kind << " is in sight for "
                << inSight << " s before it walks into reach at x " << reachX;
            EXPECT_GE(inTheOpen, kLeastSecondsInSight)
                << shape.width << "x" << shape.height << " zoom " << zoom << ": a " << kind
                << " is clear of the joysticks for " << inTheOpen << " s before it walks into reach at x " << reachX;
        }
    }
    std::printf("%s\n", table.c_str());
}
