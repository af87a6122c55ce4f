// The real "Battle" scene started in a headless app with its store in memory, for the tests that
// meet the battle as a player does: a screen of some shape, some stored values, the waves on or
// off, and a few frames run before the test takes over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/world.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"

namespace scene_battle {

inline constexpr float kFrame = 1.f / 60;

struct Options {
    uint64_t seed = 1;
    engine::Vec2 screen{1280, 720};  // in points
    float pixelRatio = 1;            // device pixels to a point
    engine::StoreValues stored{};    // set before the scene loads ("zoom", "FirstStarts")
    // Off: "MainGameRespawn" is turned off before the first frame, and only the enemies a test
    // places walk in.
    bool waves = true;
    int frames = 1;  // run after the start, before the test goes on
};

struct Fixture {
    engine::HeadlessApp app;
    engine::World& w;
    engine::ObjectRef hub;  // "_GameSystem"

    explicit Fixture(const Options& o = {}) : app(engine::AppOptions::inMemory(o.seed)), w(app.world()) {
        w.setScreenSize(o.screen * o.pixelRatio);
        w.setPixelRatio(o.pixelRatio);
        for (const auto& [key, value] : o.stored) app.store().set(key, value);
        EXPECT_TRUE(app.start("Battle"));
        if (!o.waves) w.find("MainGameRespawn").setActive(false);
        frames(o.frames);
        hub = w.find("_GameSystem");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.step(kFrame);
    }
    // Frames of 1/60 s until their time adds up to `seconds`.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) app.step(kFrame);
    }
    // Where the main camera shows the object's position, in pixels.
    engine::Vec2 screenOf(engine::ObjectRef o) {
        engine::Vec3 s = w.mainCamera().getComponent<engine::Camera>()->worldToScreenPoint(o.position());
        return {s.x, s.y};
    }
};

}  // namespace scene_battle
