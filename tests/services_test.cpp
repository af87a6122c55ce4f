// The service bridges and the services behind them: analytics codes and the local statistics
// log; the advertising bridge and the game's own rewarded videos.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "menu_fixture.h"
#include "services/local_ads.h"
#include "services/settings.h"

using namespace engine;
using menu_test::ScriptedAds;

namespace {
// The process id in the name keeps test programs that run at the same time apart, and leftovers
// are deleted first, so a log starts out empty. The caller removes the directory when done.
std::filesystem::path freshDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("arrowstand_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

// The code travels as the y of the "AppMetrica" object's position. The bridge reads it in a frame,
// reports the events and puts the object back at the origin. From 101 up the level is the code
// minus 100, so 112 gives "level12". Levels 1, 10, 15 and 44 are reported twice here, levels 11,
// 12 and 45 once.
TEST(AnalyticsBridge, EveryCodeGivesItsEvents) {
    using V = std::vector<std::string>;
    const std::pair<float, V> rows[] = {
        {1, {"tutor1start"}},
        {2, {"tutor2move"}},
        {3, {"tutor3arrowmass"}},
        {4, {"tutor4hirehunter"}},
        {5, {"tutor5ended"}},
        {6, {"gold300"}},
        {7, {"gold100level"}},
        {8, {"buybow"}},
        {9, {"buyarrow"}},
        {10, {}},
        {100, {}},
        {-3, {}},
        {101, {"level1", "level1"}},
        {110, {"level10", "level10"}},
        {111, {"level11"}},
        {112, {"level12"}},
        {115, {"level15", "level15"}},
        {144, {"level44", "level44"}},
        {145, {"level45"}},
    };
    for (auto& [code, expected] : rows) {
        // New services and a new world for every row keep the events of one code out of the next
        // row's list.
        menu_test::Services s;
        World w;
        ObjectRef am = w.create("AppMetrica");
        am.addComponent<AnalyticsBridge>();
        w.frame(1.f / 60);
        // x and z are filled too, so the check below shows that the whole position is cleared,
        // even for codes such as 10 or -3 that report nothing.
        am.setPosition({3, code, 4});
        w.frame(1.f / 60);
        EXPECT_EQ(s.stats->events(), expected) << code;
        EXPECT_EQ(am.position(), Vec3(0, 0, 0)) << code;
    }
}

TEST(AnalyticsBridge, ZeroIsLeftAloneAndTheLaterOfTwoCodesWins) {
    menu_test::Services s;
    World w;
    ObjectRef am = w.create("AppMetrica");
    am.addComponent<AnalyticsBridge>();
    // y 0 means no code, so the bridge must not touch the position: x 5 and z 6 survive two
    // frames.
    am.setPosition({5, 0, 6});
    w.frame(1.f / 60);
    w.frame(1.f / 60);
    EXPECT_EQ(am.position(), Vec3(5, 0, 6));
    // The position holds one value and is read once a frame. Code 7 overwrites 6 before the bridge
    // sees it, so "gold300" is lost and only "gold100level" is reported.
    am.setPosition({0, 6, 0});
    am.setPosition({0, 7, 0});
    w.frame(1.f / 60);
    EXPECT_EQ(s.stats->events(), std::vector<std::string>{"gold100level"});
}

TEST(UsageStatistics, LocalLogAppendsWholeLinesAndSurvivesACutLine) {
    auto dir = freshDir("stats");
    auto file = dir / services::kStatsLogName;
    {
        // The inner scope ends this logger before the file is damaged by hand, so the next one
        // opens an existing log as a second run.
        services::LocalUsageStatistics a(file, "secret-key-123");
        a.reportEvent("tutor1start");
        a.reportEvent("bad name\nlevel99");  // never breaks the line syntax
    }
    // A crash in the middle of a line: the next run closes it and starts a line of its own.
    { std::ofstream(file, std::ios::app) << "2026-01-01T00:00:00Z 00000000000000aa lev"; }
    services::LocalUsageStatistics b(file, "secret-key-123");
    b.reportEvent("level3");
    size_t damaged = 0;
    // The cut line still has a time, a run id and a name, so it reads back as an event named
    // "lev". Two events from the first logger, the cut one and the new one make four, with none
    // damaged.
    auto events = services::readStatsLog(file, &damaged);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(damaged, 0u) << "the cut line stands as its own line";
    EXPECT_EQ(events[0].name, "tutor1start");
    EXPECT_EQ(events[1].name, "bad_name_level99");
    EXPECT_EQ(events[2].name, "lev");
    EXPECT_EQ(events[3].name, "level3");
    // "level3" and its line end are 7 characters, so this proves that the last line was written
    // whole.
    EXPECT_EQ(slurp(file).substr(slurp(file).size() - 7), "level3\n");
    EXPECT_NE(events[0].run, b.runId()) << "each run has its own id";
    EXPECT_EQ(slurp(file).find("secret"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(UsageStatistics, SummaryCountsTheFunnelLevelsAndVideos) {
    const std::vector<services::StatsEvent> events = {
        {"t", "r1", "tutor1start"}, {"t", "r1", "tutor2move"},   {"t", "r1", "tutor3arrowmass"},
        {"t", "r2", "tutor1start"}, {"t", "r2", "level1"},       {"t", "r2", "level1"},
        {"t", "r2", "level2"},      {"t", "r3", "level1"},       {"t", "r3", "level1"},
        {"t", "r3", "gold300"},     {"t", "r3", "gold100level"}, {"t", "r3", "gold300"},
    };
    // Levels count runs and videos count events. Level 1 appears four times but only in r2 and r3,
    // so it counts 2, while the two "gold300" of the single run r3 also count 2.
    services::StatsSummary s = services::summarizeStats(events);
    EXPECT_EQ(s.runs, 3u);
    // Steps that no run reached are still listed with 0, in tutorial order.
    const std::vector<std::pair<std::string, size_t>> funnel = {
        {"tutor1start", 2}, {"tutor2move", 1}, {"tutor3arrowmass", 1}, {"tutor4hirehunter", 0}, {"tutor5ended", 0}};
    EXPECT_EQ(s.tutorialFunnel, funnel);
    EXPECT_EQ(s.levelsReached, (std::map<int, size_t>{{1, 2}, {2, 1}})) << "a milestone twice counts one run once";
    EXPECT_EQ(s.highestLevel, 2);
    EXPECT_EQ(s.goldVideos, 2u);
    EXPECT_EQ(s.startCoinVideos, 1u);
    EXPECT_NE(services::formatStatsSummary(s).find("tutor2move: 1"), std::string::npos);
}

// ---- advertising ----

namespace {
// The services are the base class, so they exist before the world and its bridge. The frame in the
// constructor lets the bridge start and ask for its first video, so tests begin with loadRequests
// at 1 and no video ready.
struct AdsWorld : menu_test::Services {
    World w{5};
    ObjectRef adsObj, reward;
    AdsWorld() {
        adsObj = w.create("ADS");
        adsObj.addComponent<ads_go>();
        reward = w.create("Reward");
        w.frame(1.f / 60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(1.f / 60);
    }
};
}  // namespace

TEST(AdsBridge, StartsTheSdkWithTheSettingsAndRequestsOneVideo) {
    AdsWorld a;
    EXPECT_EQ(a.ads->appId, services::settingText("ads", "appId"));
    // Without this the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(a.ads->appId.empty());
    EXPECT_EQ(a.ads->adUnitId, services::settingText("ads", "adUnitIdReward"));
    EXPECT_EQ(a.ads->loadRequests, 1);
    a.frames(10);
    EXPECT_EQ(a.ads->loadRequests, 1) << "a failed or pending load is not retried";
}

TEST(AdsBridge, ShowWithoutVideoDoesNothingButResetsItsPosition) {
    AdsWorld a;
    a.adsObj.setPosition({4, 5, 6});
    // The message acts at once: no frame runs before the checks, yet the position is already zero.
    // With no video loaded the show is dropped, and it does not ask for another load either.
    a.adsObj.send("RewardShow");
    EXPECT_EQ(a.ads->shows, 0);
    EXPECT_EQ(a.ads->loadRequests, 1);
    EXPECT_EQ(a.adsObj.position(), Vec3(0, 0, 0));
    // The y 2 request works the same way, and shows once a video is there.
    a.ads->finishLoad();
    a.adsObj.setPosition({0, 2, 0});
    a.frames(1);
    EXPECT_EQ(a.ads->shows, 1);
    EXPECT_EQ(a.ads->loadRequests, 2) << "the next video is requested right after a show";
    EXPECT_EQ(a.adsObj.position(), Vec3(0, 0, 0));
}

// A y of 1 marks an object as waiting, and a paid reward raises it to 2. An object at 0 asked for
// nothing and stays at 0.
TEST(AdsBridge, RewardIsHandedToTheMainThreadAndPromotesOnlyWaitingCodes) {
    for (bool bothWaiting : {false, true}) {
        AdsWorld a;
        ObjectRef gold = a.w.create("getGold"), coins = a.w.create("startCoins");
        ObjectRef revive = a.w.create("Revive");
        gold.setPosition({0, 1, 0});
        coins.setPosition({0, bothWaiting ? 1.f : 0.f, 0});
        a.ads->finishLoad();
        a.adsObj.send("RewardShow");
        // The reward call only queues one task for the main thread. The next frame runs it, so
        // scene objects change inside the frame loop.
        a.ads->reward();
        EXPECT_EQ(a.reward.position().y, 0) << "nothing moves outside the frame loop";
        EXPECT_EQ(a.w.mainThread().pendingCount(), 1u);
        a.frames(1);
        EXPECT_EQ(gold.position().y, 2);
        EXPECT_EQ(coins.position().y, bothWaiting ? 2 : 0);
        // The same frame's step of the bridge consumed "Reward".
        EXPECT_EQ(a.reward.position(), Vec3(0, 0, 0));
        EXPECT_EQ(revive.position(), Vec3(1, 1, 1));
        EXPECT_EQ(a.w.store().get("revive"), 0);
    }
}

TEST(AdsBridge, RewardWithoutALiveRewardObjectPaysNothing) {
    AdsWorld a;
    ObjectRef gold = a.w.create("getGold");
    gold.setPosition({0, 1, 0});
    // The stored 1 and the waiting gold code must both outlive the reward, which shows that
    // nothing was paid.
    a.w.store().set("revive", 1);
    a.ads->finishLoad();
    a.reward.remove();
    a.frames(1);
    a.adsObj.send("RewardShow");  // shown in a scene with no "Reward"
    EXPECT_EQ(a.ads->shows, 1);
    a.ads->reward();
    a.frames(2);
    EXPECT_EQ(gold.position().y, 1);
    EXPECT_EQ(a.w.store().get("revive"), 1);
}

// The two options are the load delay and the countdown in seconds. 40 frames are about 0.67 s,
// past the 0.5 s delay, and 130 frames are about 2.17 s, past the 2 s countdown.
TEST(LocalAds, LoadsAfterADelayShowsAnOverlayThatTakesTheInputAndRewardsOnClose) {
    World w{9};
    auto sdk = std::make_shared<services::LocalAdsSdk>(w, services::LocalAdsOptions{0.5, 2.0});
    int rewards = 0;
    // rewardThread starts as the main thread's id, so the last comparison fails unless the handler
    // really ran on another thread.
    std::thread::id mainId = std::this_thread::get_id(), rewardThread = mainId;
    sdk->initialize("app");
    sdk->setRewardHandler([&](services::RewardedVideo&, const services::AdReward&) {
        ++rewards;
        rewardThread = std::this_thread::get_id();
    });
    sdk->loadAd({}, "unit");
    EXPECT_FALSE(sdk->isLoaded());
    for (int i = 0; i < 40; ++i) w.frame(1.f / 60);
    ASSERT_TRUE(sdk->isLoaded());
    w.setTimeScale(0);  // a frozen battle still plays its video
    sdk->show();
    ObjectRef overlay = sdk->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(sdk->isLoaded()) << "one video at a time";
    EXPECT_TRUE(overlay.getComponent<ScreenLayer>());
    auto* close = overlay.findChild("ad_close").getComponent<UiRect>();
    Vec2 closeAt{close->object().position().x, close->object().position().y};
    w.input().touchDown(1, closeAt);
    w.frame(1.f / 60);
    EXPECT_FALSE(w.input().pointerPressed()) << "the closing tap does not reach the game";
    EXPECT_FALSE(overlay) << "a tap before the countdown ends closes it";
    EXPECT_EQ(rewards, 0) << "closed too early: no reward";
    w.frame(1.f / 60);
    EXPECT_FALSE(w.input().captured());

    // A second video, watched to the end.
    sdk->loadAd({}, "unit");
    for (int i = 0; i < 40; ++i) w.frame(1.f / 60);
    sdk->show();
    overlay = sdk->overlay();
    for (int i = 0; i < 130; ++i) w.frame(1.f / 60);
    EXPECT_EQ(overlay.findChild("ad_countdown").getComponent<Text>()->text, "Reward earned - close");
    // Escape closes the overlay as the button does, and with the countdown over this closing pays
    // the reward.
    w.input().keyDown(Key::Escape);
    w.frame(1.f / 60);
    EXPECT_EQ(rewards, 1);
    EXPECT_NE(rewardThread, mainId);
    w.frame(1.f / 60);
    EXPECT_FALSE(overlay);
}

TEST(LocalAds, TheProgressBarFillsWithTheCountdown) {
    World w{9};
    w.setScreenSize({1280, 720});
    auto sdk = std::make_shared<services::LocalAdsSdk>(w, services::LocalAdsOptions{0.1, 2.0});
    sdk->initialize("app");
    sdk->loadAd({}, "unit");
    for (int i = 0; i < 10; ++i) w.frame(1.f / 60);
    sdk->show();
    ObjectRef overlay = sdk->overlay();
    ASSERT_TRUE(overlay);
    ObjectRef track = overlay.findChild("ad_card").findChild("ad_progress_back");
    ASSERT_TRUE(track);
    ObjectRef bar = track.findChild("ad_progress");
    // The bar's width as a part of the room inside the track. The bar's x is its margin, taken off
    // at both ends, so a full bar gives 1 although it is narrower than the track.
    auto share = [&] {
        float room = track.getComponent<UiRect>()->size.x - 2.f * bar.getComponent<UiRect>()->anchoredPosition.x;
        return bar.getComponent<UiRect>()->size.x / room;
    };
    w.frame(1.f / 60);
    EXPECT_LT(share(), 0.05f);
    float last = share();
    for (int i = 0; i < 60; ++i) {
        w.frame(1.f / 60);
        EXPECT_GE(share(), last);
        last = share();
    }
    // 61 frames have passed since the show, about 1.02 s of 2 s, which gives a share near 0.51.
    EXPECT_NEAR(share(), 0.5f, 0.03f) << "half the countdown";
    // The bar's left end stays put while it grows.
    Vec2 left{bar.position().x, bar.position().y};
    // 131 frames in all make about 2.18 s, past the end of the countdown, and the share must stop
    // at exactly 1.
    for (int i = 0; i < 70; ++i) w.frame(1.f / 60);
    EXPECT_FLOAT_EQ(share(), 1.f);
    EXPECT_EQ(bar.position().x, left.x);
}

TEST(LocalAds, NothingLoadsWithoutAnAppOrAUnit) {
    World w;
    auto sdk = std::make_shared<services::LocalAdsSdk>(w, services::LocalAdsOptions{0.1, 1.0});
    // A load asked for before initialize is dropped, not kept for later. Neither it nor the one
    // with an empty unit is ready after 30 frames, which is 0.5 s against a delay of 0.1 s.
    sdk->loadAd({}, "unit");  // not started
    sdk->initialize("app");
    sdk->loadAd({}, "");
    for (int i = 0; i < 30; ++i) w.frame(1.f / 60);
    EXPECT_FALSE(sdk->isLoaded());
    sdk->show();
    EXPECT_FALSE(sdk->overlay());
}
