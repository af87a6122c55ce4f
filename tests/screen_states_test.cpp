// The named screens the runner draws and the layout checks walk: each is reached through the
// real scenes at the narrowest and the widest screen shape and shows what it is named for.
#include "bot/screen_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {
// The child is looked up under its parent, so an object of the same name elsewhere does not count.
// A missing parent or child gives false, and so does a child that is itself active under an
// inactive ancestor.
bool shown(World& w, const char* parent, const char* child) {
    ObjectRef p = w.find(parent);
    ObjectRef c = p ? p.findChild(child) : ObjectRef{};
    return c && c.activeInHierarchy();
}
float localX(World& w, const char* name) {
    return w.find(name).localPosition().x;
}
}  // namespace

TEST(ScreenStates, EachIsReachedAtEveryShapeAndShowsItsScreen) {
    // Each check runs right after its state is reached, with no frame in between, and compares
    // positions exactly: a panel still sliding towards its place fails. MainMenu's x tells the
    // menu's pages apart, 0 for "menu", -100 for "bows", -300 for "shop".
    const std::map<std::string, std::function<bool(World&)>> shows = {
        {"menu", [](World& w) { return w.find("MainMenu").position().x == 0.f; }},
        {"shop", [](World& w) { return w.find("MainMenu").position().x == -300.f; }},
        {"bows", [](World& w) { return w.find("MainMenu").position().x == -100.f && w.store().get("bow") == 2; }},
        {"arrows", [](World& w) { return w.find("MainMenu").position().x == -200.f; }},
        {"shop_refused", [](World& w) { return w.store().get("bow10") == 0 && w.store().get("gold") == 250; }},
        {"play", [](World& w) { return w.find("MainMenu").position().x == -400.f; }},
        {"menu_video", [](World& w) { return bool(w.find("AdOverlay")); }},
        {"battle", [](World& w) { return w.sceneName() == "Battle" && w.timeScale() == 1.f; }},
        {"battle_hired", [](World& w) { return w.find("t_gold").getComponent<Text>()->text == "0"; }},
        {"paused", [](World& w) { return localX(w, "GUI_Buttons") == 100.f && w.timeScale() == 0.f; }},
        {"ability", [](World& w) { return bool(w.find("b_ability_off")); }},
        {"dead", [](World& w) { return localX(w, "death_bg") == 0.f && !w.find("AdOverlay"); }},
        {"revive_video", [](World& w) { return bool(w.find("AdOverlay")) && localX(w, "death_bg") == 0.f; }},
        {"revived", [](World& w) { return localX(w, "death_bg") == 990.f && bool(w.find("Hero")); }},
        {"tutorial1", [](World& w) { return shown(w, "TutorialHints", "cloud0"); }},
        {"tutorial2", [](World& w) { return shown(w, "TutorialHints", "cloud1"); }},
        {"tutorial3", [](World& w) { return shown(w, "TutorialHints", "cloud2"); }},
        {"tutorial4", [](World& w) { return shown(w, "TutorialHints", "cloud3"); }},
        {"tutorial5", [](World& w) { return shown(w, "TutorialHints", "cloud4"); }},
    };
    // Equal sizes here and the lookup of each name below together catch a state added without a
    // check, and a check left behind for a removed state.
    ASSERT_EQ(screenStates().size(), shows.size());
    // Width to height is about 1.33 for the first and 2.33 for the second.
    for (Vec2 screen : {Vec2{1024, 768}, Vec2{2520, 1080}})
        for (const std::string& state : screenStates()) {
            // A new app and in-memory store for each pair, so gold spent or a bow bought in one
            // state cannot leak into the next.
            HeadlessApp app(AppOptions::inMemory());
            app.world().setScreenSize(screen);
            std::string error;
            // Frames advance only through the callback. A failure ends the test here, since the
            // check below would look at some other screen.
            ASSERT_TRUE(reachScreenState(
                app.world(), app.loader(), [&] { app.step(1.f / 60); }, state, error))
                << state << " at " << screen.x << ": " << error;
            // Guards the at() below, which throws on a missing key.
            ASSERT_TRUE(shows.count(state)) << state;
            EXPECT_TRUE(shows.at(state)(app.world())) << state << " at " << screen.x;
        }
    HeadlessApp app(AppOptions::inMemory());
    std::string error;
    // An unknown name must return false and be repeated in the message.
    EXPECT_FALSE(reachScreenState(
        app.world(), app.loader(), [&] { app.step(1.f / 60); }, "nowhere", error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}
