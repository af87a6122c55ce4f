// A bot that plays the battle through the game's own input only: the joystick axes, joystick
// taps and pointer presses at the screen positions of the HUD buttons (projected through the main
// camera). It reads the world to see where the hero and the enemies are and what the HUD shows,
// and never calls a component. The same seed and frame time give the same run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "engine/core/random.h"

namespace engine {

class World;

struct BotSummary {
    int32_t level = 0;        // the highest level the HUD showed
    int32_t gold = 0;         // the gold the HUD shows now
    int32_t kills = 0;
    int32_t deaths = 0;
    int32_t revives = 0;
    int32_t shotsAimed = 0;   // frames with a new aim
    int32_t jumps = 0;
    int32_t hires = 0;
    int32_t abilities = 0;
    bool gaveUp = false;      // dead and no revive came
};

class Bot {
public:
    Bot(World& world, uint64_t seed);

    // Decides this frame's input; call before every World::frame.
    void beforeFrame();
    // Whether the run cannot go on (the hero is dead and no revive came in time).
    bool finished() const { return summary_.gaveUp; }
    const BotSummary& summary() const { return summary_; }
    std::string summaryText() const;

    // A pointer press at where the named HUD button shows; false when it is not on screen.
    bool pressButton(const std::string& name);
    // Where a world point shows on screen; false when it is behind the camera or off screen.
    bool project(Vec3 world, Vec2& screen) const;

private:
    void aim(ObjectRef hero);
    void countKills();
    int32_t readNumber(const std::string& textObject) const;

    World& w_;
    Random rng_;
    BotSummary summary_;
    bool faced_ = false;
    int heroFrames_ = 0;          // frames the hero has been there before facing
    bool dead_ = false;
    double deadSince_ = 0;        // real time of the death
    double lastRevivePress_ = -1;
    float nextJump_ = 0, nextHire_ = 0;  // scaled time of the next attempt
    std::unordered_set<uint64_t> dead_enemies_;
    int64_t touchId_ = -5000;
};

}  // namespace engine
