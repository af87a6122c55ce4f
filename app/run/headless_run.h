// One run of the game without a window, as the headless runner plays it: the app, the bot when
// asked for, the limits the run stops at, and, when asked for, the run's hash (the world's state
// every 60 frames and at the end, and the usage-statistics events), so that two builds or two
// versions of the game can be compared by one number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "engine/core/random.h"
#include "engine/core/world_hash.h"
#include "engine/platform/headless/headless_app.h"
#include "scene/scene_names.h"

namespace services {
class MemoryUsageStatistics;
}

struct HeadlessRunOptions {
    engine::AppOptions app;
    std::string scene = kSceneBoot;
    engine::Vec2 screen{1280, 720};
    float pixelRatio = 1;  // device pixels per point
    float dt = 1.f / 60;   // real seconds per frame
    // Above 0: the real frame times vary like a real display's, a sequence drawn from this seed
    // around dt, with now and then a stall longer than the frame time's cap (see JitteredFrames).
    uint64_t jitterSeed = 0;
    int64_t frames = -1;  // stop after this many frames (below 0: no limit)
    double seconds = -1;  // stop after this much real time (below 0: no limit)
    std::optional<BotOptions> bot;
    int32_t levels = -1;        // with the bot: stop once this level shows
    double battleSeconds = -1;  // with the bot: stop once the battles have run this much game time
    // Keeps the run's hash. The run's usage-statistics events are then kept in memory (the hash
    // takes them in), not in the data directory's log.
    bool hash = false;
    std::vector<engine::ScriptEvent> script;
};

// Real frame times that vary: mostly within 40% of dt, about one frame in 200 twice as long,
// and about one in 3,000 a stall of half a second to a second (longer than World::kMaxFrameTime).
class JitteredFrames {
public:
    JitteredFrames(float dt, uint64_t seed) : dt_(dt), rng_(seed) {}
    float next();

private:
    float dt_;
    engine::Random rng_;
};

class HeadlessRun {
public:
    struct SceneLoad {
        std::string scene;
        int64_t frame;  // the frame of the run it took effect in (counted from 1)
    };

    explicit HeadlessRun(HeadlessRunOptions options);
    ~HeadlessRun();

    // Loads the first scene and makes the run's service objects; false when the scene or a
    // service cannot be made (the loader has said why, and it is the app's fault()).
    bool start();
    // In place of start(): plays into a named screen (bot/screen_states.h), the frames it takes
    // uncounted; false, with where it stuck in error, when it is not reached.
    bool startInState(const std::string& state, std::string& error);
    // Plays one frame; false, without playing, once a limit is reached, the bot is stuck or the
    // game cannot go on (a scene that failed to load: the app's fault()).
    bool step();
    // Plays one frame whatever the limits, without asking the bot.
    void playFrame();
    // Writes the store out and, with a hash, folds the end of the run in. False when the store
    // could not be written (said once): the progress since the last save that went through is lost.
    bool finish();

    engine::HeadlessApp& app() { return app_; }
    engine::World& world() { return app_.world(); }
    Bot* bot() { return bot_.get(); }
    int64_t frames() const { return frames_; }
    // Every scene load that took effect after the start, in order (a scene loaded again counts again).
    const std::vector<SceneLoad>& sceneLoads() const { return loads_; }
    // The run's hash so far (after finish: of the whole run).
    uint64_t hash() const { return hash_.value(); }
    // The usage-statistics events reported so far (with a hash only).
    std::vector<std::string> events() const;
    // "tutorial@1 MainMenu@1339 ...".
    std::string sceneLoadsText() const;

private:
    HeadlessRunOptions options_;
    std::shared_ptr<services::MemoryUsageStatistics> events_;
    engine::HeadlessApp app_;
    std::unique_ptr<Bot> bot_;
    engine::RunHash hash_;
    int64_t frames_ = 0;
    uint64_t lastLoads_ = 0;
    std::vector<SceneLoad> loads_;
    bool finished_ = false;
    bool kept_ = true;
    std::optional<JitteredFrames> jitter_;
};

// "0x" and 16 hex digits.
std::string hashText(uint64_t hash);
