// AnalyticsBridge: on the signal object "AppMetrica". Writers put a code into its y; the bridge
// turns the code into an event name for the usage-statistics service and clears the position.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "services/usage_statistics.h"

class AnalyticsBridge : public engine::Component {
public:
    void onStart() override;
    void onUpdate(float dt) override;

    // The event names of the codes 1 to 9.
    static const char* codeName(int code);

private:
    void report(const std::string& name);
    // The default service this bridge made for the run (none when one was installed before).
    std::shared_ptr<services::UsageStatistics> own_;
};
