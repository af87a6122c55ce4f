// HUD objects keep their place in the camera's view as the view changes.
#include "battle/hero/hud_anchor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

TEST(HudAnchor, FollowsTheViewAsTheFieldOfViewAndDepthChange) {
    World w;
    w.setScreenSize({1000, 500});
    ObjectRef camObj = w.create("Main Camera");
    Camera& cam = w.addComponent<Camera>(camObj);
    w.setMainCamera(camObj);
    ObjectRef button = w.create("b_menu", camObj);
    button.setLocalPosition({0, 0, 7});
    HudAnchor& hud = w.addComponent<HudAnchor>(button);
    hud.anchor = {-1, 1};
    hud.offset = {1, -0.5f};

    auto expectAt = [&](float fov, float depth, const char* what) {
        const float halfH = depth * std::tan(fov * 0.5f * kDegToRad);
        const Vec3 p = button.localPosition();
        EXPECT_FLOAT_EQ(p.x, -halfH * 2.f + 1.f) << what;
        EXPECT_FLOAT_EQ(p.y, halfH - 0.5f) << what;
        EXPECT_EQ(p.z, 7.f) << what << ": the depth in the camera's frame stays";
    };
    w.frame(0.02f);
    expectAt(60.f, 10.f, "first frame");
    cam.fieldOfView = 40.f;
    w.frame(0.02f);
    expectAt(40.f, 10.f, "narrower view");
    hud.depth = 4.f;
    w.frame(0.02f);
    expectAt(40.f, 4.f, "closer to the camera");
    cam.orthographic = true;
    cam.orthoSize = 3.f;
    w.frame(0.02f);
    EXPECT_FLOAT_EQ(button.localPosition().y, 2.5f) << "an orthographic view has its own size";
    cam.orthographic = false;
    w.frame(0.02f);
    expectAt(40.f, 4.f, "back to the perspective view");
}

// A notch on the left and a bar at the top push the anchors in by as much of the view as they
// cover of the screen; the far corner stays where it was.
TEST(HudAnchor, KeepsClearOfTheScreensInsets) {
    World w;
    w.setScreenSize({1000, 500});
    ObjectRef camObj = w.create("Main Camera");
    Camera& cam = w.addComponent<Camera>(camObj);
    cam.orthographic = true;
    cam.orthoSize = 5.f;  // the view is 20 x 10 units: 50 pixels a unit
    w.setMainCamera(camObj);
    auto anchored = [&](const char* name, Vec2 anchor) {
        ObjectRef o = w.create(name, camObj);
        HudAnchor& h = w.addComponent<HudAnchor>(o);
        h.anchor = anchor;
        h.offset = {0.5f, -0.5f};
        return o;
    };
    ObjectRef topLeft = anchored("topLeft", {-1, 1}), bottomRight = anchored("bottomRight", {1, -1});
    w.frame(0.02f);
    EXPECT_FLOAT_EQ(topLeft.localPosition().x, -9.5f);
    EXPECT_FLOAT_EQ(topLeft.localPosition().y, 4.5f);
    w.setSafeArea({100, 0, 25, 0});
    w.frame(0.02f);
    EXPECT_FLOAT_EQ(topLeft.localPosition().x, -7.5f);
    EXPECT_FLOAT_EQ(topLeft.localPosition().y, 4.f);
    EXPECT_FLOAT_EQ(bottomRight.localPosition().x, 10.5f);
    EXPECT_FLOAT_EQ(bottomRight.localPosition().y, -5.5f);
}

// Under a ViewScale holder a HUD button covers the same pixels at every field of view: the
// battle camera's view widens on narrow screens, the HUD keeps its look.
TEST(HudAnchor, UnderAViewScaleTheHudKeepsItsPixelsWhateverTheView) {
    struct Rect {
        Vec3 low, high;
    };
    auto buttonOnScreen = [](Vec2 screen, float fov, float hfov) {
        World w;
        w.setScreenSize(screen);
        ObjectRef camObj = w.create("Main Camera");
        camObj.setPosition({20, 9, -23});
        Camera& cam = w.addComponent<Camera>(camObj);
        cam.fieldOfView = fov;
        cam.horizontalFieldOfView = hfov;
        w.setMainCamera(camObj);
        ObjectRef hud = w.create("HUD", camObj);
        hud.setLocalPosition({0, 0, 10});
        w.addComponent<ViewScale>(hud);
        ObjectRef buttons = w.create("GUI_Buttons", hud);
        ObjectRef button = w.create("b_pause", buttons);
        HudAnchor& anchor = w.addComponent<HudAnchor>(button);
        anchor.anchor = {-1, 1};
        anchor.offset = {3.7f, -3.7f};
        w.frame(0.02f);
        // The corners of a 1.2-unit button.
        ObjectRef low = w.create("low", button), high = w.create("high", button);
        low.setLocalPosition({-0.6f, -0.6f, 0});
        high.setLocalPosition({0.6f, 0.6f, 0});
        return Rect{cam.worldToScreenPoint(low.position()), cam.worldToScreenPoint(high.position())};
    };
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{2520, 1080}}) {
        const Rect plain = buttonOnScreen(screen, 60, 0);
        const Rect wide = buttonOnScreen(screen, 60, 116);
        EXPECT_GT(plain.high.x - plain.low.x, 20.f);
        for (auto [a, b] : {std::pair{plain.low, wide.low}, std::pair{plain.high, wide.high}}) {
            EXPECT_NEAR(a.x, b.x, 0.05f) << screen.x << "x" << screen.y;
            EXPECT_NEAR(a.y, b.y, 0.05f) << screen.x << "x" << screen.y;
        }
    }
}
