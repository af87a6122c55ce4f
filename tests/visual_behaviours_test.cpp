// Press effect, pulse, menu decoration, language choice and text layering.
#include <gtest/gtest.h>

#include "battle/allies/button_click_effect.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "menu/on_text_layer.h"
#include "menu/resp_menu.h"
#include "menu/scale_z_button.h"
#include "menu/translate.h"

using namespace engine;

// The effect works from x alone: a width of 2 shrinks to 2 * 0.85 = 1.7 on all axes and grows back
// to 2, so the y of 3 and z of 1 are not restored.
TEST(ButtonClickEffect, PressedTwiceEndsAtTheSizeBeforeTheFirstPress) {
    World w;
    ObjectRef b = w.create("b");
    b.setLocalScale({2, 3, 1});
    b.addComponent<ButtonClickEffect>();
    w.frame(0.f);
    // Shrunk to 85 percent of x, and uniform from the first frame step on.
    EXPECT_EQ(b.localScale(), (Vec3{1.7f, 1.7f, 1.7f}));
    w.frame(0.1f);
    // Pressed again 0.1 s after the first time. The second press must not take the size it finds
    // as the one to return to, or the button would end smaller after each quick double press.
    b.addComponent<ButtonClickEffect>();
    for (int i = 0; i < 200; ++i) w.frame(1.f / 60);
    EXPECT_EQ(b.localScale(), (Vec3{2, 2, 2}));
    // The effect removes itself when done, which leaves the button free for the next press.
    EXPECT_EQ(b.getComponent<ButtonClickEffect>(), nullptr);

    // Frozen time: the button stays shrunken.
    w.setTimeScale(0);
    // The shrink still happens with time stopped, but growing back needs scaled time, so 30 frames
    // change nothing.
    b.addComponent<ButtonClickEffect>();
    for (int i = 0; i < 30; ++i) w.frame(1.f / 60);
    EXPECT_FLOAT_EQ(b.localScale().x, 1.7f);
}

TEST(ScaleZButton, PulsesBetweenItsBoundsAfterTheDelay) {
    World w;
    ObjectRef o = w.create("o");
    auto& s = o.addComponent<ScaleZButton>();
    (void)s;
    // Both start outside the possible range, so the first frame replaces them. The 600 frames make
    // 10 s, enough for the delay and full swings.
    float lo = 10, hi = 0;
    for (int i = 0; i < 600; ++i) {
        w.frame(1.f / 60);
        lo = std::min(lo, o.localScale().x);
        hi = std::max(hi, o.localScale().x);
    }
    EXPECT_NEAR(hi, 1.05f, 0.01f);
    EXPECT_NEAR(lo, 0.95f, 0.01f);
    EXPECT_FLOAT_EQ(o.localScale().y, o.localScale().x);
}

TEST(RespMenu, DropsEveryTwoSecondsAndCopiesLive25) {
    World w;
    ObjectRef templ = w.create("figure");
    w.markAsset(templ);
    ObjectRef spawner = w.create("spawner");
    spawner.setPosition({3, 4, 0});
    spawner.addComponent<RespMenu>().human = templ;
    auto count = [&] {
        int n = 0;
        // The exact name leaves the template itself out of the count.
        for (ObjectRef r : w.roots()) n += r.name() == "figure (copy)";
        return n;
    };
    for (int i = 0; i < 60 * 60; ++i) w.frame(1.f / 60);
    // After 60 s about 30 copies were dropped, but one every 2 s with a life of 25 s leaves 25 / 2
    // = 12.5 alive, so 12 or 13 by the moment of counting.
    EXPECT_LE(count(), 13);
    EXPECT_GE(count(), 12);
}

TEST(TranslateAndTextLayer, LanguageAndSortingOrder) {
    for (const char* lang : {"Russian", "English", "russian"}) {
        World w;
        w.setSystemLanguage(lang);
        ObjectRef t = w.create("t");
        t.addComponent<Text>();
        auto& tr = t.addComponent<Translate>();
        tr.Rus = "ru";
        tr.Eng = "en";
        w.frame(0.f);
        // The match is case-sensitive: "russian" gets the English text, like a language other than
        // Russian.
        EXPECT_EQ(t.getComponent<Text>()->text, std::string(lang) == "Russian" ? "ru" : "en");
    }
    // An order of 0 counts as not set and becomes 10. Other values, negative ones included, are
    // passed on as they are.
    for (auto [set, shown] : {std::pair{0, 10}, std::pair{-3, -3}, std::pair{25, 25}}) {
        World w;
        ObjectRef t = w.create("t");
        t.addComponent<Text>();
        t.addComponent<OnTextLayer>().SortingOrder = set;
        w.frame(0.f);
        EXPECT_EQ(t.getComponent<Text>()->order, shown);
    }
}
