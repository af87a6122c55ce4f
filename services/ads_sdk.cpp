#include "services/ads_sdk.h"

#include <mutex>

namespace services {

namespace {
std::mutex slotMutex;
std::weak_ptr<AdsSdk> slot;
}  // namespace

std::shared_ptr<AdsSdk> adsSdk() {
    std::lock_guard lock(slotMutex);
    return slot.lock();
}

void installAdsSdk(std::shared_ptr<AdsSdk> sdk) {
    std::lock_guard lock(slotMutex);
    slot = sdk;
}

}  // namespace services
