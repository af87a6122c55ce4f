// The advertising SDK as the game sees it: start it, obtain its rewarded-video service, register
// for the reward, load a video, ask whether one is loaded, show it. The reward may be delivered
// on any thread; the receiver hands it to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services {

// An ad request: no targeting, no extras.
struct AdRequest {};

struct AdReward {
    std::string type;
    double amount = 0;
};

class RewardedVideo {
public:
    using RewardHandler = std::function<void(RewardedVideo& sender, const AdReward& reward)>;
    virtual ~RewardedVideo() = default;
    virtual void setRewardHandler(RewardHandler handler) = 0;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    // True only when show() can show a video now.
    virtual bool isLoaded() = 0;
    // Shows the loaded video. The reward, if the player earns it, comes after this returns.
    virtual void show() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    // The single rewarded-video service of the SDK.
    virtual RewardedVideo& rewardedVideo() = 0;
};

// The name under which a reward is handed to the main thread (engine::MainThreadQueue::notify).
inline constexpr const char* kRewardNotification = "video reward";

// The run's SDK, or null: a ServiceSlot (services/service_slot.h), which does not own it.
std::shared_ptr<AdsSdk> adsSdk();
void installAdsSdk(std::shared_ptr<AdsSdk> sdk);

}  // namespace services
