// The level banner: both texts, its ride on the camera, the snap to the middle and the exit.
#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "battle/enemies/text_newlevel.h"

using namespace engine;

TEST(LevelBanner, SlidesInSnapsToTheMiddlePausesOnceAndStopsOnTheRight) {
    World w;
    ObjectRef camera = w.create("Main Camera");
    camera.setPosition({10, 8, -23});
    camera.addComponent<Camera>();
    ObjectRef banner = w.create("level_banner");
    // The front text sits on the banner and the back text on its child, so one broadcast from the
    // banner has to reach both levels.
    auto& front = banner.addComponent<Text>();
    ObjectRef back = w.create("bg_text_level", banner);
    auto& backText = back.addComponent<Text>();
    auto& tn = banner.addComponent<text_newlevel>();
    tn.speed = 20.f;
    banner.broadcast("SetText", std::string("HUMAN LEVEL 1"));
    EXPECT_EQ(front.text, "HUMAN LEVEL 1");
    EXPECT_EQ(backText.text, "HUMAN LEVEL 1");

    const float dt = 1.f / 3;  // 6.67 units a step: -15, -8.33, -1.67, then past -1
    w.frame(dt);
    // The banner was made without a parent; the first frame attaches it to the camera and already
    // moves it one step, so x is -8.33 and not -15.
    EXPECT_EQ(banner.parent(), camera);
    EXPECT_EQ(tn.a, -15.f);
    EXPECT_EQ(tn.b, 15.f);
    EXPECT_NEAR(banner.localPosition().x, -15.f + 20 * dt, 1e-4f);
    EXPECT_EQ(banner.localPosition().y, 1.5f);
    EXPECT_EQ(banner.localPosition().z, 6.f);
    w.frame(dt);
    w.frame(dt);
    EXPECT_EQ(banner.localPosition().x, -1.f) << "a step past the middle is put back on it";
    // Two seconds of creeping at 0.5 a second.
    for (int i = 0; i < 6; ++i) w.frame(dt);
    // Five of the six frames creep and one moves at full speed: -1 + 0.83 + 6.67 = 6.5.
    EXPECT_NEAR(banner.localPosition().x, -1.f + 0.5f * 5 * dt + 20 * dt, 1e-3f);
    float x = banner.localPosition().x;
    int steps = 0;
    // From 6.5 two steps pass the stop, 13.17 and then 19.83. The limit of 20 steps ends the loop
    // if the banner stalls, and the assertion after it then fails.
    while (x < 15.f && steps < 20) {
        w.frame(dt);
        const float nx = banner.localPosition().x;
        EXPECT_GT(nx, x) << "the pause happens once";
        x = nx;
        ++steps;
    }
    ASSERT_GE(x, 15.f);
    for (int i = 0; i < 10; ++i) w.frame(dt);
    // The banner rests where its last step ended, about 19.83; it is not put back to 15.
    EXPECT_EQ(banner.localPosition().x, x) << "a banner at the stop stays there";
    EXPECT_TRUE(banner.alive());

    // Refresh moves the banner back at once, before a frame runs, and the next frame slides it at
    // full speed again.
    tn.Refresh();
    EXPECT_EQ(banner.localPosition().x, -15.f);
    w.frame(dt);
    EXPECT_NEAR(banner.localPosition().x, -15.f + 20 * dt, 1e-4f);
}
