// ads_go: on "ADS", the only part of the game that talks to the advertising SDK. Keeps one
// rewarded video loaded, shows it on "RewardShow", and turns the reward into signal codes:
// "Reward" y 1 (consumed in the next frame step: stored "revive" 0 and "Revive" (1, 1, 1)),
// and "getGold"/"startCoins" from 1 to 2 for the menu.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "services/ads_sdk.h"

class ads_go : public engine::Component {
public:
    services::RewardedVideo* rewardBasedVideo = nullptr;
    engine::ObjectRef Rew;
    std::string appId;
    std::string adUnitIdReward;

    void onStart() override;
    void onUpdate(float dt) override;
    void RewardShow();
    // The reward, on the main thread.
    void HandleRewardBasedVideoRewarded();

    static void describe(engine::Describe<ads_go>& d) {
        d.field("appId", &ads_go::appId)
            .field("adUnitIdReward", &ads_go::adUnitIdReward)
            .message("RewardShow", &ads_go::RewardShow);
    }

private:
    void requestRewardBasedVideo();
    void showVideo();
    std::shared_ptr<services::AdsSdk> sdk_;
};
