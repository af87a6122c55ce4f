// The whole game from the boot scene with the headless app and the real scenes: first start,
// later starts, the shop, the video offers, the revive, and a restart of the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"
#include "menu_fixture.h"
#include "scene/run_services.h"

using namespace engine;

namespace {
// Declare it before the Game that uses it: locals are destroyed in reverse order, so the program
// is gone before its directory is deleted. The process id in the name keeps test processes running
// side by side out of each other's data.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name) {
        path = std::filesystem::temp_directory_path() / ("arrowstand_flow_" + name + "_" + std::to_string(::getpid()));
        // A directory left by a run that died could carry an old store into this one, and process
        // ids do get reused.
        std::filesystem::remove_all(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Makes the store look like that of a player who has started before, so the boot scene leads to
// the menu. Call it before boot(); a test that needs another value, such as a higher record, sets
// it afterwards.
void seed(Store& st, int32_t gold) {
    for (auto [k, v] : std::initializer_list<std::pair<const char*, int32_t>>{
             {"FirstStarts", 1}, {"bow1", 1}, {"arrow1", 1}, {"bow", 1}, {"arrow", 1}, {"record", 1}})
        st.set(k, v);
    st.set("gold", gold);
}

// The services are a base class, so they are built before the app and destroyed after it. Tests
// steer the ad service by hand through ads: finishLoad() makes a video available and reward()
// delivers its payment.
struct Game : menu_test::Services {
    HeadlessApp app;
    explicit Game(const std::filesystem::path& dir) : app(options(dir)) {}
    // Static because it runs in the constructor's initializer list, before app exists.
    static AppOptions options(const std::filesystem::path& dir) {
        AppOptions o;
        o.dataDir = dir;
        return o;
    }
    World& w() { return app.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.step(1.f / 60);
    }
    // A failed ASSERT here returns from this helper only, and the calling test carries on. The two
    // frames let the boot scene hand over to the next one.
    void boot() {
        ASSERT_TRUE(app.start("boot"));
        frames(2);
    }
    // A tap on a menu object where the player sees it, then time for its press effect.
    void tap(const std::string& name) {
        ObjectRef o = w().find(name);
        ASSERT_TRUE(o) << name;
        tapAt(o);
    }
    void tapAt(ObjectRef o) {
        auto* cam = w().mainCamera().getComponent<Camera>();
        Vec3 s = cam->worldToScreenPoint(o.position());
        // A page moved aside projects outside the screen's width, so a tap on it fails here with
        // the object's name instead of silently hitting nothing.
        ASSERT_GE(s.x, 0) << o.name() << " is off screen";
        ASSERT_LE(s.x, w().screenSize().x) << o.name() << " is off screen";
        w().input().touchDown(77, {s.x, s.y});
        // Down and up are both queued before a frame runs, under the same touch id. The 12 frames
        // that follow are 0.2 s.
        w().input().touchUp(77, {s.x, s.y});
        frames(12);
    }
    // The search stays inside one panel because items are named by level alone. Any kind other
    // than "bow" means the arrows.
    ObjectRef shopItem(const std::string& kind, const std::string& level) {
        ObjectRef panel = w().find(kind == "bow" ? "panel_bows" : "panel_arrows");
        return panel.findChild(level);
    }
    std::string text(const char* name) { return w().find(name).getComponent<Text>()->text; }
};
}  // namespace

TEST(GameFlow, SeededStoreOpensTheMenuWithTheServicesAlive) {
    TempDir dir("seeded");
    Game g(dir.path);
    seed(g.app.store(), 250);
    g.app.store().set("record", 7);
    g.boot();
    EXPECT_EQ(g.w().sceneName(), "MainMenu");
    // These references are kept across the scene changes below. Checking them again proves that
    // the same objects survived, where a new find would also accept a replacement.
    ObjectRef metrica = g.w().find("AppMetrica"), ads = g.w().find("ADS");
    EXPECT_TRUE(metrica);
    EXPECT_TRUE(ads);
    EXPECT_EQ(g.text("t_gold"), "250");
    EXPECT_EQ(g.text("t_record"), "7 level");
    EXPECT_EQ(g.ads->loadRequests, 1) << "the SDK is started once, in the boot scene";
    // To the battle and back: the same two service objects, once each.
    g.tap("b_play1");
    g.tap("b_play");
    EXPECT_EQ(g.w().sceneName(), "Battle");
    EXPECT_TRUE(metrica);
    EXPECT_TRUE(ads);
    g.w().loadScene("MainMenu");  // what the battle's menu button does
    g.frames(2);
    int metricas = 0;
    // Each comparison adds 0 or 1, so a second copy made on the way back to the menu would show as
    // 2.
    for (ObjectRef r : g.w().roots()) metricas += r.name() == "AppMetrica";
    EXPECT_EQ(metricas, 1);
    EXPECT_EQ(g.ads->loadRequests, 1);
}

TEST(GameFlow, BuyingTheLevel3BowFor150With200Gold) {
    TempDir dir("shop");
    {
        // The inner scope ends the first program completely before a second one opens the same
        // directory; dir sits outside it so that the files survive.
        Game g(dir.path);
        seed(g.app.store(), 200);
        g.boot();
        g.tap("b_shop");
        g.tap("b_bow");
        // Opening the shop slides the main page away to x -100.
        EXPECT_EQ(g.w().find("MainMenu").position().x, -100);
        ObjectRef bow3 = g.shopItem("bow", "3");
        ASSERT_TRUE(bow3);
        EXPECT_EQ(bow3.findChild("cost").getComponent<Text>()->text, "150");
        g.tapAt(bow3);
        EXPECT_EQ(g.app.store().get("gold"), 50);
        EXPECT_EQ(g.text("t_gold"), "50");
        // "bow3" records that the bow is owned, while "bow" holds the level in use; buying sets
        // both.
        EXPECT_EQ(g.app.store().get("bow3"), 1);
        EXPECT_EQ(g.app.store().get("bow"), 3);
        EXPECT_EQ(g.w().find("select_bow").position(), bow3.position());
        // Four short of the level-4 bow: nothing happens.
        g.tapAt(g.shopItem("bow", "4"));
        EXPECT_EQ(g.app.store().get("gold"), 50);
        EXPECT_EQ(g.app.store().get("bow"), 3);
        g.app.shutdown();
    }
    // Restarting the program keeps everything, and the menu shows it.
    Game again(dir.path);
    again.boot();
    EXPECT_EQ(again.w().sceneName(), "MainMenu");
    EXPECT_EQ(again.app.store().get("bow3"), 1);
    EXPECT_EQ(again.text("t_gold"), "50");
    // An owned item has lost its price label, so the lookup gives an empty reference.
    EXPECT_FALSE(again.shopItem("bow", "3").findChild("cost"));
    EXPECT_EQ(again.w().find("select_bow").position(), again.shopItem("bow", "3").position());
}

TEST(GameFlow, GoldVideoPays300Once) {
    TempDir dir("gold");
    Game g(dir.path);
    seed(g.app.store(), 250);
    g.boot();
    // Without a finished load a tap on the video button shows nothing, as the second tap below
    // relies on.
    g.ads->finishLoad();
    g.tap("b_watchvideoGold");
    EXPECT_EQ(g.ads->shows, 1);
    g.ads->reward();
    g.frames(3);
    // 250 + 300. A second payment would make it 850.
    EXPECT_EQ(g.app.store().get("gold"), 550);
    EXPECT_EQ(g.text("t_gold"), "550");
    g.frames(60);
    g.tap("b_watchvideoGold");  // no second video loaded yet: nothing
    g.frames(60);
    EXPECT_EQ(g.app.store().get("gold"), 550);
}

// The battle's label shows its own coins, not the stored gold: 250 with the bonus and 150 without.
// The seeded gold is also 250, so it is the second battle's 150 that tells the two apart.
TEST(GameFlow, StartCoinsGiveTheNextBattleOnly250) {
    TempDir dir("coins");
    Game g(dir.path);
    seed(g.app.store(), 250);
    g.boot();
    g.ads->finishLoad();
    g.tap("b_play1");
    g.tap("b_watchvideo");
    g.ads->reward();
    g.frames(3);
    EXPECT_EQ(g.app.store().get("watch100"), 1);
    EXPECT_EQ(g.w().find("b_watchvideo").localPosition(), Vec3(-999, 7.57f, 0));
    g.tap("b_play");
    ASSERT_EQ(g.w().sceneName(), "Battle");
    g.frames(2);
    EXPECT_EQ(g.text("t_gold"), "250");
    g.w().loadScene("MainMenu");
    g.frames(3);
    // The flag is cleared by the time the menu is back, so the bonus cannot reach a second battle.
    EXPECT_EQ(g.app.store().get("watch100"), 0);
    EXPECT_NE(g.w().find("b_watchvideo").localPosition().x, -999) << "back in place on a new visit";
    g.tap("b_play1");
    g.tap("b_play");
    g.frames(2);
    EXPECT_EQ(g.text("t_gold"), "150");
}

TEST(GameFlow, ReviveRewardInBattleRestartsTheLevelAndAStaleRewardPaysNothing) {
    TempDir dir("revive");
    Game g(dir.path);
    seed(g.app.store(), 250);
    g.boot();
    // A video shown in the menu whose reward arrives only after the battle has begun: the
    // menu's "Reward" is gone, so it pays nothing and revives nobody.
    g.ads->finishLoad();
    g.tap("b_watchvideoGold");
    g.tap("b_play1");
    g.tap("b_play");
    ASSERT_EQ(g.w().sceneName(), "Battle");
    g.frames(2);
    g.ads->reward();
    g.frames(3);
    // The late reward has left the revive marker at y 0, the revive unspent at 1 and the gold at
    // 250 rather than 550.
    EXPECT_EQ(g.w().find("Revive").position().y, 0);
    EXPECT_EQ(g.app.store().get("revive"), 1);
    EXPECT_EQ(g.app.store().get("gold"), 250);

    // The battle's revive video: "b_revive" asks "ADS", the reward revives and restarts.
    g.ads->finishLoad();
    // The request goes straight to "ADS", skipping the button; the last test in this group covers
    // the press itself.
    g.w().find("ADS").send("RewardShow");
    g.ads->reward();
    g.frames(3);
    EXPECT_EQ(g.app.store().get("revive"), 0);
    // Its y is 0 before and after the revive, so the whole position is compared.
    Vec3 revive = g.w().find("Revive").position();
    EXPECT_EQ(revive, Vec3(1, 0, 1)) << "the camera carried it out and reset its y";
}

// A start straight in a scene (the runner's and the desktop app's --scene) gets the run's service
// objects once, as a start from the boot scene has them.
TEST(GameFlow, StartStraightInASceneGetsTheServicesOnce) {
    for (const char* scene : {"tutorial", "Battle", "MainMenu", "boot"}) {
        SCOPED_TRACE(scene);
        TempDir dir(std::string("straight_") + scene);
        Game g(dir.path);
        // The tutorial and boot scenes run on an empty store, as on a first start; the other two
        // get a returning player's.
        if (std::string(scene) != "tutorial" && std::string(scene) != "boot") seed(g.app.store(), 250);
        ASSERT_TRUE(g.app.start(scene));
        LogCapture log;
        // The call is made for "boot" as well, where it must not add a second pair.
        EXPECT_TRUE(makeRunServices(g.w(), g.app.loader()));
        g.frames(3);
        int metricas = 0, adses = 0;
        for (ObjectRef r : g.w().roots()) {
            metricas += r.name() == "AppMetrica";
            adses += r.name() == "ADS";
        }
        EXPECT_EQ(metricas, 1);
        EXPECT_EQ(adses, 1);
        EXPECT_EQ(g.ads->loadRequests, 1) << "the SDK is started once";
        // Leaving out the first letter matches both "Error" and "error".
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    }
}

TEST(GameFlow, TutorialStartedStraightShowsOnlyItsFirstHint) {
    TempDir dir("straight_hints");
    Game g(dir.path);
    ASSERT_TRUE(g.app.start("tutorial"));
    ASSERT_TRUE(makeRunServices(g.w(), g.app.loader()));
    g.frames(3);
    ObjectRef hints = g.w().find("TutorialHints");
    ASSERT_TRUE(hints);
    EXPECT_TRUE(hints.findChild("cloud0").activeSelf());
    for (const char* later : {"cloud1", "cloud2", "cloud3", "cloud4", "cloud5", "cloud6"})
        EXPECT_FALSE(hints.findChild(later).activeSelf()) << later << " shows before its step";
    // The whole list is compared, so an extra or repeated event fails too.
    EXPECT_EQ(g.stats->events(), std::vector<std::string>{"tutor1start"});
}

TEST(GameFlow, BattleStartedStraightRevivesThroughItsVideo) {
    TempDir dir("straight_revive");
    Game g(dir.path);
    seed(g.app.store(), 250);
    ASSERT_TRUE(g.app.start("Battle"));
    ASSERT_TRUE(makeRunServices(g.w(), g.app.loader()));
    g.frames(3);
    LogCapture log;
    g.ads->finishLoad();
    ObjectRef revive = g.w().find("death_bg").findChild("b_revive");
    ASSERT_TRUE(revive);
    // The press is sent as a message with the button as its argument, so no touch or camera is
    // involved. The test ends at the request for the video; what the reward does is checked above.
    g.w().find("_GameSystem").broadcast("ButtonPress", revive);
    g.frames(1);
    EXPECT_EQ(g.ads->shows, 1) << "the revive video is asked for";
    EXPECT_FALSE(log.contains("rror")) << (log.lines().empty() ? "" : log.lines().front());
}
