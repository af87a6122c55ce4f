// Plays a recorded session into a world frame by frame, as the platform once fed it, and says
// whether the world stays in step with the recording's hashes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/world_hash.h"
#include "engine/replay/session_file.h"

namespace engine {

class World;

class SessionPlayer {
public:
    // The recording must outlive the player.
    SessionPlayer(World& world, const SessionRecording& recording);
    ~SessionPlayer();
    SessionPlayer(const SessionPlayer&) = delete;
    SessionPlayer& operator=(const SessionPlayer&) = delete;

    // Sets the world up as the session began (the screen, the pixel ratio, the safe area, the
    // language) and takes the notifications from outside the loop from the recording from now
    // on. Call before the first scene loads; the seed and the store come with the app.
    void setUp();
    uint64_t played() const { return played_; }
    bool done() const { return played_ >= recording_.frames.size(); }
    // Gives the world what the next frame was given (its input, the screen's and the language's
    // changes, the notifications that took effect in it) and returns its real frame time.
    float beforeFrame();
    // After that frame: false when the world's hash differs from the one recorded there.
    bool afterFrame();
    // The session's hash over the frames played, as the recording computes it at its end.
    uint64_t sessionHash() const;
    uint64_t sceneLoads() const;

    // The first place the world left the recording: the frame, the hash recorded there and the
    // world's; and the last frame a hash was seen to agree (0: none before).
    bool drifted() const { return driftFrame_ != 0; }
    uint64_t driftFrame() const { return driftFrame_; }
    uint64_t lastInStep() const { return lastInStep_; }
    uint64_t expectedHash() const { return expected_; }
    uint64_t actualHash() const { return actual_; }
    // Hashes compared so far.
    uint64_t checks() const { return checks_; }

private:
    World& world_;
    const SessionRecording& recording_;
    RunHash hash_;
    uint64_t played_ = 0;
    uint64_t loadsAtStart_ = 0;
    uint64_t driftFrame_ = 0, lastInStep_ = 0, expected_ = 0, actual_ = 0, checks_ = 0;
};

}  // namespace engine
