/*
 * Reads and fills one thread-local slot, so an SDK installed on one thread is not seen from
 * another.
 */
#include "services/ads_sdk.h"

#include "services/service_slot.h"

namespace services {

namespace {
thread_local ServiceSlot<AdsSdk> slot;
}  // namespace

std::shared_ptr<AdsSdk> adsSdk() {
    return slot.get();
}

void installAdsSdk(std::shared_ptr<AdsSdk> sdk) {
    slot.install(std::move(sdk));
}

}  // namespace services
