// A recorded session played again without a window (arrowstand-runner --replay): the app set up
// as the session began (its seed, its store, its screen and language), fed frame by frame from
// the recording, and checked against the recording's hashes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_app.h"
#include "engine/replay/session_file.h"
#include "engine/replay/session_player.h"

class SessionReplay {
public:
    // The recording must outlive the replay.
    explicit SessionReplay(const engine::SessionRecording& recording,
                           engine::AssetPaths assets = engine::AssetPaths::standard());
    ~SessionReplay();

    // Loads the session's first scene; false when it cannot be loaded (the loader has said why).
    bool start();
    // Plays the next recorded frame; false, without playing, once every frame is played, the
    // until frame is reached or the world has drifted from the recording.
    bool step();
    void setUntil(int64_t frame) { until_ = frame; }

    engine::World& world() { return app_.world(); }
    const engine::SessionPlayer& player() const { return player_; }
    uint64_t frames() const { return player_.played(); }
    uint64_t sceneLoads() const { return player_.sceneLoads(); }
    // Whether every recorded frame was played.
    bool complete() const { return player_.done(); }
    // Once complete: whether the session's hash, frames and scene loads are the recording's
    // (a recording cut short has no end to compare: then true).
    bool endInStep() const;
    uint64_t sessionHash() const { return player_.sessionHash(); }

private:
    const engine::SessionRecording& recording_;
    engine::HeadlessApp app_;
    engine::SessionPlayer player_;
    int64_t until_ = -1;
};

// One line on where and by what a session was recorded: "the desktop game's session of
// 2025-01-31 18:04:05 UTC, build 3fa2c1b0e4d2 (874d8dd), g++ 12.2.0: 108000 frames".
std::string describeRecording(const engine::SessionRecording& recording);
// What the replay cannot promise, one line each: another build, another compiler (the browser's
// maths library differs in the last bits), a recording cut short or stopped at its size cap.
// Empty when there is nothing to say.
std::vector<std::string> replayCaveats(const engine::SessionRecording& recording, const std::string& thisBuild,
                                       const std::string& thisToolchain);
// Whether two build identities name the same sources (their digests, before the first space).
bool sameBuild(const std::string& a, const std::string& b);
