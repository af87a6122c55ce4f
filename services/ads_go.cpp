/*
 * Runs rewarded videos by using object positions as signals. onStart takes or installs the SDK,
 * registers the reward handler and requests a first video; onUpdate then polls the signals. The
 * reward callback only posts a notification, and its main-thread handler writes the codes that
 * onUpdate and other objects read.
 */
#include "services/ads_go.h"

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "services/local_ads.h"
#include "services/settings.h"

ENGINE_COMPONENT(ads_go)

void ads_go::onStart() {
    world().keepAcrossLoads(object());
    // The identifiers are the build's settings; a scene may override them.
    if (appId.empty()) appId = services::settingText("ads", "appId");
    if (adUnitIdReward.empty()) adUnitIdReward = services::settingText("ads", "adUnitIdReward");
    sdk_ = services::adsSdk();
    if (!sdk_) {
        // The slot holds only a weak reference, so sdk_ is what keeps this fallback alive.
        sdk_ = std::make_shared<services::LocalAdsSdk>(world());
        services::installAdsSdk(sdk_);
    }
    sdk_->initialize(appId);
    rewardBasedVideo = &sdk_->rewardedVideo();
    engine::World* w = &world();
    engine::CompRef<ads_go> self(w, id());
    w->mainThread().setHandler(services::kRewardNotification, [self] {
        // Goes through self.get() rather than a captured this, so a notification is dropped once
        // the component is gone.
        if (ads_go* a = self.get()) a->HandleRewardBasedVideoRewarded();
    });
    rewardBasedVideo->setRewardHandler([w](services::RewardedVideo&, const services::AdReward&) {
        // Any thread: the scene is touched only on the main thread, where a session's recording
        // notes the frame the reward took effect in.
        w->mainThread().notify(services::kRewardNotification);
    });
    requestRewardBasedVideo();
}

void ads_go::requestRewardBasedVideo() {
    services::AdRequest request;
    rewardBasedVideo->loadAd(request, adUnitIdReward);
}

void ads_go::showVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        Rew = world().find("Reward");
        rewardBasedVideo->show();
        // Must follow show(): LocalAdsSdk ignores a load while a video is still loaded.
        requestRewardBasedVideo();
    }
    // Cleared even when no video was ready, so a request of y 2 is tried once and not every frame.
    object().setPosition({0, 0, 0});
}

void ads_go::RewardShow() {
    showVideo();
}

void ads_go::onUpdate(float) {
    if (object().position().y == 2) showVideo();
    if (Rew && Rew.position().y == 1) {
        world().store().set("revive", 0);
        Rew.setPosition({0, 0, 0});
        if (engine::ObjectRef revive = world().find("Revive")) revive.setPosition({1, 1, 1});
    }
}

void ads_go::HandleRewardBasedVideoRewarded() {
    // showVideo looks Rew up; without it the whole reward is dropped, the getGold and startCoins
    // steps included.
    if (!Rew) return;
    Rew.setPosition({0, 1, 0});
    engine::ObjectRef gold = world().find("getGold");
    if (gold && gold.position().y == 1) gold.setPosition({0, 2, 0});
    engine::ObjectRef coins = world().find("startCoins");
    if (coins && coins.position().y == 1) coins.setPosition({0, 2, 0});
}
