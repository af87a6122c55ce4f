/*
 * Polls the object's y every frame, reports a non-zero code as named events and moves the object
 * back to the origin. Codes 1 to 9 are looked up in codeName; codes above 100 give a level event,
 * plus a milestone event if the table lists them. onStart installs a default statistics service
 * only when there is none.
 */
#include "services/analytics_bridge.h"

#include <cmath>
#include <sstream>

#include "engine/core/world.h"
#include "engine/store/store.h"

ENGINE_COMPONENT(AnalyticsBridge)

namespace {
struct Milestone {
    float code;
    const char* name;
};
constexpr Milestone kMilestones[] = {
    {101, "level1"},  {102, "level2"},  {103, "level3"},  {104, "level4"},  {105, "level5"},  {106, "level6"},
    {107, "level7"},  {108, "level8"},  {109, "level9"},  {110, "level10"}, {115, "level15"}, {120, "level20"},
    {125, "level25"}, {130, "level30"}, {135, "level35"}, {140, "level40"}, {144, "level44"},
};

std::string decimal(float v) {
    // Whole values lose their fraction, so 12 gives "12", while 2.5 goes through the stream and
    // gives "2.5".
    if (std::floor(v) == v && std::fabs(v) < 2e9f) return std::to_string(static_cast<long long>(v));
    std::ostringstream o;
    o << v;
    return o.str();
}
}  // namespace

const char* AnalyticsBridge::codeName(int code) {
    static const char* names[] = {nullptr,       "tutor1start", "tutor2move",   "tutor3arrowmass", "tutor4hirehunter",
                                  "tutor5ended", "gold300",     "gold100level", "buybow",          "buyarrow"};
    // The null at index 0 lets the code index the table directly; codes outside 1 to 9 give null.
    return code >= 1 && code <= 9 ? names[code] : nullptr;
}

void AnalyticsBridge::onStart() {
    world().keepAcrossLoads(object());
    if (!services::usageStatistics()) {
        // The log lives next to the store; a run that keeps its store in memory (asked for, or
        // because the data directory cannot be used, which the store has already said once)
        // keeps its events in memory too.
        engine::StoreBackend* backend = world().store().backend();
        const std::filesystem::path dir = backend ? backend->folder() : std::filesystem::path();
        // own_ keeps the service alive, since the slot refers to it only weakly.
        own_ = services::makeDefaultUsageStatistics(dir.empty() ? nullptr : &dir);
        services::installUsageStatistics(own_);
    }
}

void AnalyticsBridge::report(const std::string& name) {
    if (auto service = services::usageStatistics()) service->reportEvent(name);
}

void AnalyticsBridge::onUpdate(float) {
    engine::ObjectRef self = object();
    float y = self.position().y;
    if (y == 0) return;
    for (int code = 1; code <= 9; ++code) {
        if (y == float(code)) {
            report(codeName(code));
            self.setPosition({0, 0, 0});
            // Zeroing the local copy keeps the later tests from matching the same code.
            y = 0;
        }
    }
    // A y of 112 reports "level12" once; 115 reports "level15" here and again from the milestone
    // table.
    if (y > 100) report("level" + decimal(y - 100.f));
    for (const Milestone& m : kMilestones) {
        if (y == m.code) {
            report(m.name);
            self.setPosition({0, 0, 0});
            y = 0;
        }
    }
    // Also clears codes that match nothing, such as 50, which go unreported.
    self.setPosition({0, 0, 0});
}
