// A small menu world: the menu root with its texts and signal objects, an orthographic camera,
// the two surviving service objects with a scripted advertising SDK and an in-memory
// statistics service, and helpers to press at a world point.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "menu/main_menu.h"
#include "services/ads_go.h"
#include "services/ads_sdk.h"
#include "services/analytics_bridge.h"
#include "services/usage_statistics.h"

namespace menu_test {

// An advertising SDK driven by the test: loads finish, fail, reward or close on command.
class ScriptedAds : public services::AdsSdk, public services::RewardedVideo {
public:
    std::string appId, adUnitId;
    int loadRequests = 0, shows = 0;
    bool loaded = false, showing = false;

    void initialize(const std::string& id) override { appId = id; }
    services::RewardedVideo& rewardedVideo() override { return *this; }
    void setRewardHandler(RewardHandler h) override { handler = std::move(h); }
    void loadAd(const services::AdRequest&, const std::string& unit) override {
        adUnitId = unit;
        ++loadRequests;
    }
    bool isLoaded() override { return loaded; }
    void show() override {
        loaded = false;
        showing = true;
        ++shows;
    }
    void finishLoad() { loaded = true; }
    void failLoad() { loaded = false; }
    void closeWithoutReward() { showing = false; }
    // The reward as a network SDK sends it: from a thread of its own.
    void reward() {
        showing = false;
        std::thread t([this] { handler(*this, services::AdReward{"coins", 1}); });
        t.join();
    }
    RewardHandler handler;
};

struct Services {
    std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>();
    std::shared_ptr<services::MemoryUsageStatistics> stats = std::make_shared<services::MemoryUsageStatistics>();
    Services() {
        services::installAdsSdk(ads);
        services::installUsageStatistics(stats);
    }
};

struct MenuWorld : Services {
    engine::World w{3};
    engine::ObjectRef root, camera, appMetrica, adsObj;

    explicit MenuWorld(std::function<void(MenuWorld&)> before = {}) {
        w.store().set("gold", 250);
        w.store().set("record", 1);
        appMetrica = w.create("AppMetrica");
        appMetrica.addComponent<AnalyticsBridge>();
        adsObj = w.create("ADS");
        adsObj.addComponent<ads_go>();
        camera = w.create("Main Camera");
        camera.setPosition({0, 0, -10});
        auto& cam = camera.addComponent<engine::Camera>();
        cam.orthographic = true;
        cam.orthoSize = 5;
        for (const char* t : {"t_gold", "t_record", "t_record2"}) w.create(t).addComponent<engine::Text>();
        for (const char* s : {"getGold", "startCoins", "Reward"}) w.create(s);
        engine::ObjectRef watch = button("b_watchvideo", {4, 3});
        watch.setLocalPosition({4, 3, 0});
        if (before) before(*this);
        root = w.create("MainMenu");
        w.beginBuild();
        root.addComponent<engine::AudioSource>().clip = "click";
        root.addComponent<MainMenu>();
        w.endBuild();
    }

    engine::ObjectRef button(const std::string& name, engine::Vec2 at, const std::string& tag = "button") {
        engine::ObjectRef b = w.create(name);
        b.setTag(tag);
        b.setPosition({at.x, at.y, 0});
        b.addComponent<engine::BoxCollider2D>().size = {1, 1};
        return b;
    }

    // A press at a world point, seen by the menu in the next frame.
    void pressAt(engine::Vec2 at) {
        engine::Vec3 s = camera.getComponent<engine::Camera>()->worldToScreenPoint({at.x, at.y, 0});
        static int64_t id = 1;
        w.input().touchDown(id, {s.x, s.y});
        w.input().touchUp(id, {s.x, s.y});
        ++id;
    }
    void frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) w.frame(dt);
    }
    // Presses the object's centre and runs until its press effect has delivered.
    void click(engine::ObjectRef b) {
        engine::Vec3 p = b.position();
        pressAt({p.x, p.y});
        frames(12);
    }
    float y(const char* name) const { return w.find(name).position().y; }
    std::string text(const char* name) const { return w.find(name).getComponent<engine::Text>()->text; }
    int clicks() const { return int(root.getComponent<engine::AudioSource>()->playCount()); }
};

}  // namespace menu_test
