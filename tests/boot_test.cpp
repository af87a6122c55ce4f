// The boot scene: an empty store opens the tutorial after seeding it; a seeded one the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

TEST(Boot, EmptyStoreSeedsAndOpensTutorial) {
    HeadlessApp app(AppOptions::inMemory());
    ASSERT_TRUE(app.start("boot"));
    app.step(1.f / 60);
    EXPECT_EQ(app.world().sceneName(), "tutorial");
    const StoreValues expected = {{"FirstStarts", 1}, {"bow1", 1},   {"arrow1", 1}, {"bow", 1},
                                  {"arrow", 1},       {"gold", 250}, {"record", 1}};
    EXPECT_EQ(app.store().values(), expected);
}

// Progress written before the first start was seeded (a start straight in a battle, then a
// normal one) is never seeded over; what is missing is seeded, and the tutorial runs.
TEST(Boot, SeedingKeepsWhatIsThereAlready) {
    const StoreValues before[] = {
        {{"gold", 1249}, {"record", 13}},
        {{"gold", 0}, {"record", 5}, {"bow", 3}, {"bow3", 1}, {"zoom", 3}},
    };
    for (const StoreValues& progress : before) {
        HeadlessApp app(AppOptions::inMemory());
        for (const auto& [k, v] : progress) app.store().set(k, v);
        ASSERT_TRUE(app.start("boot"));
        app.step(1.f / 60);
        EXPECT_EQ(app.world().sceneName(), "tutorial");
        StoreValues expected = {{"FirstStarts", 1}, {"bow1", 1},   {"arrow1", 1}, {"bow", 1},
                                {"arrow", 1},       {"gold", 250}, {"record", 1}};
        for (const auto& [k, v] : progress) expected[k] = v;
        EXPECT_EQ(app.store().values(), expected);
    }
}

TEST(Boot, AnyNonZeroFirstStartsOpensMenuAndWritesNothing) {
    for (int32_t v : {1, 2, -1}) {
        HeadlessApp app(AppOptions::inMemory());
        app.store().set("FirstStarts", v);
        ASSERT_TRUE(app.start("boot"));
        app.step(1.f / 60);
        EXPECT_EQ(app.world().sceneName(), "MainMenu") << v;
        EXPECT_EQ(app.store().values().size(), 1u) << v;
    }
}

// A data directory that cannot be used is said once (by the store); the first start still plays
// from memory, and the statistics log does not add a complaint of its own.
TEST(Boot, UnusableDataDirectoryGivesOneMessageAndTheGameRuns) {
    const std::filesystem::path notADir =
        std::filesystem::temp_directory_path() / ("arrowstand-boot-" + std::to_string(::getpid()));
    { std::ofstream(notADir) << "not a directory"; }
    {
        std::vector<std::string> complaints;  // warnings and errors
        LogSink previous = setLogSink([&](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info) complaints.emplace_back(line);
        });
        AppOptions o;
        o.dataDir = notADir;
        HeadlessApp app(o);
        ASSERT_TRUE(app.start("boot"));
        for (int i = 0; i < 120; ++i) app.step(1.f / 60);
        EXPECT_EQ(app.world().sceneName(), "tutorial");
        EXPECT_EQ(app.store().get("FirstStarts"), 1);
        setLogSink(previous);
        ASSERT_EQ(complaints.size(), 1u) << complaints.back();
        EXPECT_NE(complaints[0].find("memory"), std::string::npos);
    }
    std::ifstream in(notADir);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "not a directory");
    std::filesystem::remove(notADir);
}
