// What a battle's shooters did and what its gold went on, counted beside the world for the
// balance report (arrowstand-balance): shots, hits on living enemies and kills by shooter, and
// the gold earned and spent. Nothing in the game reads it and the world's hash does not see it,
// so a battle that counts plays exactly as one that does not; it counts only in a world where
// it was installed, and the game's calls do nothing elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/core/world.h"

namespace tally {

enum class Shooter : uint8_t { Hero, Rain, Hunter, Guard, Cannon };
inline constexpr size_t kShooters = 5;
// "hero", "arrow rain", "hunter", "guard", "cannon".
const char* shooterName(Shooter s);

struct Counts {
    int64_t shots = 0;
    int64_t hits = 0;   // hits on enemies that were alive
    int64_t kills = 0;  // hits that took an enemy's hit points to 0 or below
    int64_t hired = 0;  // allies of this kind hired
    int64_t gold = 0;   // the gold their hires cost
};

class BattleTally : public engine::WorldPart {
public:
    static BattleTally& install(engine::World& world);
    // The world's tally, or null where none was installed.
    static BattleTally* of(const engine::World& world);

    const Counts& operator[](Shooter s) const { return counts_[size_t(s)]; }
    int64_t goldEarned() const { return earned_; }
    int64_t goldSpent() const { return spent_; }

    // ---- what the game tells it (through the functions below) ----
    void shot(engine::ObjectRef projectile, Shooter who);
    // Who shot a projectile (otherwise: one nobody said was shot).
    Shooter shooterOf(engine::ObjectRef projectile, Shooter otherwise) const;
    void hit(Shooter who, float hpBefore, float hpAfter);
    void hired(Shooter who, int32_t price);
    void gold(int32_t amount);

private:
    std::array<Counts, kShooters> counts_{};
    std::unordered_map<uint64_t, Shooter> projectiles_;  // by handle
    int64_t earned_ = 0, spent_ = 0;
};

// The game's calls: each does nothing in a world without a tally.
void countShot(engine::World& world, engine::ObjectRef projectile, Shooter who);
void countHired(engine::World& world, Shooter who, int32_t price);
void countGold(engine::World& world, int32_t amount);
// Broadcasts "Hitted" with the damage to an enemy's root, as every projectile does, and counts
// the hit for the projectile's shooter (otherwise: for a projectile nobody said was shot).
void hitted(engine::World& world, engine::ObjectRef projectile, Shooter otherwise, engine::ObjectRef enemyRoot,
            float damage);

}  // namespace tally
