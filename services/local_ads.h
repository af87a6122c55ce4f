// The game's own rewarded videos: a "video" loads after a short delay and plays as a full-screen
// overlay drawn over the game (a countdown and a close button) that takes the input while it is
// shown. Closing it once the countdown has run out earns the reward, which is delivered from a
// thread of its own, like a network SDK would.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "services/ads_sdk.h"

namespace services {

struct LocalAdsOptions {
    double loadSeconds = 1.5;   // real time a video takes to "load"
    double videoSeconds = 5.0;  // the countdown before the reward is earned
};

class LocalAdsSdk : public AdsSdk, public RewardedVideo, public std::enable_shared_from_this<LocalAdsSdk> {
public:
    explicit LocalAdsSdk(engine::World& world, LocalAdsOptions options = {});
    ~LocalAdsSdk() override;

    void initialize(const std::string& appId) override;
    RewardedVideo& rewardedVideo() override { return *this; }

    void setRewardHandler(RewardHandler handler) override;
    void loadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool isLoaded() override;
    void show() override;

    // The overlay on screen, or none.
    engine::ObjectRef overlay() const { return overlay_; }
    // Called by the overlay when the player closes it.
    void closed(bool earned);

private:
    engine::World& world_;
    LocalAdsOptions options_;
    bool initialized_ = false;
    bool loading_ = false, loaded_ = false;
    double readyAt_ = 0;
    engine::ObjectRef overlay_;
    std::mutex handlerMutex_;
    RewardHandler handler_;
};

}  // namespace services

// The overlay of a local video: counts down in real time (a frozen battle shows videos too), with
// a bar that fills as it goes, then lets the player close it for the reward. A close before the
// end earns nothing.
class AdOverlay : public engine::Component {
public:
    float duration = 5.f;

    void onStart() override;
    void onUpdate(float dt) override;
    void onRemove() override;

    float remaining() const;
    void close();
    // The progress bar filled to a share (0 to 1) of its length.
    void showProgress(float share);

    static void describe(engine::Describe<AdOverlay>& d) { d.field("duration", &AdOverlay::duration); }

private:
    friend class services::LocalAdsSdk;
    std::weak_ptr<services::LocalAdsSdk> sdk_;
    double startedAt_ = 0;
    bool closed_ = false;
};
