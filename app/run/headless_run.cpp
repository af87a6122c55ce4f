/*
 * Drives the game one frame at a time without a window. step() checks the fault, the limits and
 * the bot, then hands over to playFrame(), which advances the app, counts the frame, notes a scene
 * load and feeds the hash. Either start() or startInState() comes first, as both set the load
 * count that playFrame() compares against.
 */
#include "app/run/headless_run.h"

#include <cstdio>

#include "bot/screen_states.h"
#include "scene/run_services.h"
#include "services/usage_statistics.h"

// options_ is declared before app_, so app_ is built from the member, after the parameter has been
// moved into it.
HeadlessRun::HeadlessRun(HeadlessRunOptions options) : options_(std::move(options)), app_(options_.app) {
    if (options_.hash) {
        // Installed before the first scene, so the analytics bridge reports to it.
        events_ = std::make_shared<services::MemoryUsageStatistics>();
        services::installUsageStatistics(events_);
    }
    app_.world().setScreenSize(options_.screen);
    app_.world().setPixelRatio(options_.pixelRatio);
    app_.setScript(std::move(options_.script));
    if (options_.bot) bot_ = std::make_unique<Bot>(app_.world(), *options_.bot);
    if (options_.jitterSeed > 0) jitter_.emplace(options_.dt, options_.jitterSeed);
}

// One draw picks the case, and the rarest is tested first because its range lies inside the next
// one's. With dt at 1/60 a doubled frame takes 33.3 ms and an ordinary one 10 to 23.3 ms; a stall
// does not depend on dt.
float JitteredFrames::next() {
    const float u = rng_.value01();
    if (u < 1.f / 3000.f) return rng_.range(0.5f, 1.f);
    if (u < 1.f / 200.f) return dt_ * 2.f;
    return dt_ * rng_.range(0.6f, 1.4f);
}

HeadlessRun::~HeadlessRun() {
    finish();
}

bool HeadlessRun::start() {
    if (!app_.start(options_.scene)) return false;
    // A start straight in another scene than the boot scene gets the run's service objects; the
    // game cannot go on without them.
    if (!makeRunServices(app_.world(), app_.loader())) {
        app_.stop(app_.loader().lastError());
        return false;
    }
    lastLoads_ = app_.world().sceneLoads();
    return true;
}

bool HeadlessRun::startInState(const std::string& state, std::string& error) {
    if (!reachScreenState(
            app_.world(), app_.loader(), [&] { app_.step(options_.dt); }, state, error))
        return false;
    lastLoads_ = app_.world().sceneLoads();
    return true;
}

bool HeadlessRun::step() {
    // A scene that failed to load ends the run: the game cannot go where it meant to.
    if (finished_ || !app_.fault().empty()) return false;
    engine::World& w = app_.world();
    // Tested before the frame is played, so a limit of 0 plays none and 600 plays exactly 600.
    if (options_.frames >= 0 && frames_ >= options_.frames) return false;
    if (options_.seconds >= 0 && w.realTime() >= options_.seconds) return false;
    if (bot_) {
        // Runs before the bot's limits are tested, so also on a call that then plays no frame.
        bot_->beforeFrame();
        if (bot_->finished()) return false;
        const BotSummary& s = bot_->summary();
        if (options_.levels >= 0 && s.level >= options_.levels) return false;
        if (options_.battleSeconds >= 0 && s.battleSeconds >= options_.battleSeconds) return false;
    }
    playFrame();
    return true;
}

void HeadlessRun::playFrame() {
    engine::World& w = app_.world();
    app_.step(jitter_ ? jitter_->next() : options_.dt);
    ++frames_;
    // The count is compared, not the name, so the same scene loaded again is noticed.
    if (w.sceneLoads() != lastLoads_) {
        lastLoads_ = w.sceneLoads();
        loads_.push_back({w.sceneName(), frames_});
    }
    if (options_.hash) hash_.afterFrame(w);
}

bool HeadlessRun::finish() {
    if (finished_) return kept_;
    finished_ = true;
    // The shutdown comes before the hash is closed, so events reported during it are still folded
    // in.
    kept_ = app_.shutdown();
    if (options_.hash) hash_.finish(app_.world(), events());
    return kept_;
}

std::vector<std::string> HeadlessRun::events() const {
    return events_ ? events_->events() : std::vector<std::string>{};
}

std::string HeadlessRun::sceneLoadsText() const {
    std::string out;
    for (const SceneLoad& l : loads_) {
        if (!out.empty()) out += ' ';
        out += l.scene + "@" + std::to_string(l.frame);
    }
    return out;
}

std::string hashText(uint64_t hash) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(hash));
    return buf;
}
