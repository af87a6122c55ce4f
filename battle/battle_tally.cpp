/*
 * Keeps counters for each shooter and the gold totals in a world part, and remembers which shooter
 * launched which projectile. countShot records the launch; hitted later compares the enemy's hit
 * points around the damage message and credits the recorded shooter. Without a tally the counting
 * is skipped, but hitted still delivers its damage.
 */
#include "battle/battle_tally.h"

#include <memory>

#include "battle/enemies/enemy.h"

namespace tally {

namespace {
uint64_t keyOf(engine::ObjectRef o) {
    // The index fills the low 32 bits and gen the high ones, so handles that share an index but
    // differ in gen get separate entries.
    return (uint64_t(o.id().gen) << 32) | o.id().index;
}
}  // namespace

const char* shooterName(Shooter s) {
    switch (s) {
        case Shooter::Hero:
            return "hero";
        case Shooter::Rain:
            return "arrow rain";
        case Shooter::Hunter:
            return "hunter";
        case Shooter::Guard:
            return "guard";
        case Shooter::Cannon:
            return "cannon";
    }
    return "?";
}

BattleTally& BattleTally::install(engine::World& world) {
    // A second install returns the existing tally with its counts intact.
    if (BattleTally* t = of(world)) return *t;
    return static_cast<BattleTally&>(world.addPart(std::make_unique<BattleTally>()));
}

BattleTally* BattleTally::of(const engine::World& world) {
    return world.part<BattleTally>();
}

void BattleTally::shot(engine::ObjectRef projectile, Shooter who) {
    ++counts_[size_t(who)].shots;
    projectiles_[keyOf(projectile)] = who;
}

Shooter BattleTally::shooterOf(engine::ObjectRef projectile, Shooter otherwise) const {
    auto it = projectiles_.find(keyOf(projectile));
    return it == projectiles_.end() ? otherwise : it->second;
}

// From 5 to 2 is a hit, from 5 to -3 a hit and a kill, from -3 to -8 neither, so one enemy's death
// counts once.
void BattleTally::hit(Shooter who, float hpBefore, float hpAfter) {
    if (!(hpBefore > 0.f)) return;  // a dead enemy still takes arrows: they hit nobody
    Counts& c = counts_[size_t(who)];
    ++c.hits;
    if (hpAfter <= 0.f) ++c.kills;
}

void BattleTally::hired(Shooter who, int32_t price) {
    ++counts_[size_t(who)].hired;
    counts_[size_t(who)].gold += price;
}

// Both totals grow upwards: -100 adds 100 to spent_, and 0 changes nothing.
void BattleTally::gold(int32_t amount) {
    if (amount > 0)
        earned_ += amount;
    else
        spent_ -= amount;
}

void countShot(engine::World& world, engine::ObjectRef projectile, Shooter who) {
    if (BattleTally* t = BattleTally::of(world)) t->shot(projectile, who);
}

void countHired(engine::World& world, Shooter who, int32_t price) {
    if (BattleTally* t = BattleTally::of(world)) t->hired(who, price);
}

void countGold(engine::World& world, int32_t amount) {
    if (BattleTally* t = BattleTally::of(world)) t->gold(amount);
}

void hitted(engine::World& world, engine::ObjectRef projectile, Shooter otherwise, engine::ObjectRef enemyRoot,
            float damage) {
    BattleTally* t = BattleTally::of(world);
    const Enemy* enemy = t ? enemyRoot.getComponent<Enemy>() : nullptr;
    // Read before the broadcast, because Hitted lowers hp at once.
    const float before = enemy ? enemy->hp : 0.f;
    enemyRoot.broadcast("Hitted", engine::MessageArg(damage));
    // A kill already shows here, although the enemy runs its death steps only in its next
    // onUpdate.
    if (enemy) t->hit(t->shooterOf(projectile, otherwise), before, enemy->hp);
}

}  // namespace tally
