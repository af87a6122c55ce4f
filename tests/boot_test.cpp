// The boot scene: an empty store opens the tutorial after seeding it; a seeded one the menu.
#include <gtest/gtest.h>

#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {
AppOptions memoryOptions() {
    AppOptions o;
    o.memoryStore = true;
    return o;
}
}  // namespace

TEST(Boot, EmptyStoreSeedsAndOpensTutorial) {
    HeadlessApp app(memoryOptions());
    ASSERT_TRUE(app.start("boot"));
    app.step(1.f / 60);
    EXPECT_EQ(app.world().sceneName(), "tutorial");
    const StoreValues expected = {{"FirstStarts", 1}, {"bow1", 1}, {"arrow1", 1}, {"bow", 1},
                                  {"arrow", 1},       {"gold", 250}, {"record", 1}};
    EXPECT_EQ(app.store().values(), expected);
}

TEST(Boot, AnyNonZeroFirstStartsOpensMenuAndWritesNothing) {
    for (int32_t v : {1, 2, -1}) {
        HeadlessApp app(memoryOptions());
        app.store().set("FirstStarts", v);
        ASSERT_TRUE(app.start("boot"));
        app.step(1.f / 60);
        EXPECT_EQ(app.world().sceneName(), "MainMenu") << v;
        EXPECT_EQ(app.store().values().size(), 1u) << v;
    }
}
