// How often each ally hits, by the target's distance, through the real battle scene and physics:
// one ally hired by its button, one enemy held still on the ground to its left (the front-most
// enemy), a hero at his right-hand bound who does not shoot. Across the reach the allies' notes give
// (assets/prefabs/allies/README.md) every ally hits at least the share of its shots written there.
#include "allies_reach.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "battle/allies/bot_friend.h"
#include "battle/allies/system_game.h"
#include "battle/allies/tower_archer.h"
#include "battle/enemies/enemy.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "scene_battle.h"

using namespace engine;

namespace {

using scene_battle::kFrame;
// A shot is in the air for less than this.
constexpr int kFlightFrames = 3 * 60;

// Records the frame of every "Hitted" that reaches the enemy it sits on.
class HitLog : public Component {
public:
    std::vector<uint64_t> frames;
    void Hitted(float) { frames.push_back(world().frameCount()); }
    static void describe(Describe<HitLog>& d) { d.message("Hitted", &HitLog::Hitted); }
};

struct Tally {
    int shots = 0, hits = 0;
    float share() const { return shots ? float(hits) / float(shots) : 0.f; }
};

struct Ally {
    const char* name;
    const char* button;
    const char* shotSound;  // played once for each shot
    bool blast;             // one ball may touch several body parts in its frame
    int shots;              // fired at each distance
    allies_reach::Reach reach;
};

// Shots of one ally at one enemy standing `distance` to its left, until `shots` have been fired
// and the last of them has landed.
Tally trial(const Ally& ally, float distance, int shots, uint64_t seed) {
    // No waves: only the enemy placed here.
    scene_battle::Fixture battle({.seed = seed, .waves = false, .frames = 0});
    HeadlessApp& app = battle.app;
    World& w = battle.w;
    // The hero stands at his right-hand bound, behind every target; he never shoots, and an
    // enemy placed next to him does not end the battle.
    ObjectRef hero = w.find("Hero");
    hero.setPosition({38, 0, 0});
    hero.getComponent<Controllers>()->godMode = true;
    app.step(kFrame);
    ObjectRef hub = battle.hub;
    hub.broadcast("ReceiveGold", int32_t(1000));
    hub.broadcast("ButtonPress", w.find(ally.button));

    ObjectRef shooter;
    for (Component* c : w.componentsOf<BotFriend>())
        if (!w.isAsset(c->object().id())) shooter = c->object();
    for (Component* c : w.componentsOf<TowerArcher>())
        if (!w.isAsset(c->object().id())) shooter = c->object();
    EXPECT_TRUE(shooter) << ally.name;
    // A hunter keeps its place (it still jumps now and then and shoots from the air).
    if (auto* hunter = shooter.getComponent<BotFriend>()) hunter->Speed = 0;

    ObjectRef enemy = app.loader().instantiatePrefab(w, "enemies/human");
    EXPECT_TRUE(enemy);
    enemy.setParent(w.find("Enemys"), false);
    enemy.setPosition({shooter.position().x - distance, 0, 0});
    auto* body = enemy.getComponent<Enemy>();
    body->speed = 0;
    body->hp = 1e9f;
    HitLog& log = enemy.addComponent<HitLog>();

    // The first shots go off before the enemy has reported itself; counting starts once the
    // allies aim at it.
    AudioSource* sound = w.find(ally.shotSound).getComponent<AudioSource>();
    for (int i = 0; i < 120 && !hub.getComponent<SystemGame>()->FirstGo; ++i) app.step(kFrame);
    EXPECT_TRUE(hub.getComponent<SystemGame>()->FirstGo) << "the enemy reports itself";
    for (int i = 0; i < 12; ++i) app.step(kFrame);  // a shot at nothing may still be in the air
    const uint32_t firstShot = sound->playCount();
    const size_t firstHit = log.frames.size();
    for (int i = 0; i < shots * 4 * 60 && int(sound->playCount() - firstShot) < shots; ++i) app.step(kFrame);
    EXPECT_EQ(int(sound->playCount() - firstShot), shots) << ally.name << " keeps shooting";
    const uint64_t lastShot = w.frameCount();
    for (int i = 0; i < kFlightFrames; ++i) app.step(kFrame);

    Tally t;
    t.shots = shots;
    std::set<uint64_t> frames;
    for (size_t i = firstHit; i < log.frames.size(); ++i) {
        if (log.frames[i] > lastShot + kFlightFrames) continue;
        if (ally.blast) {
            frames.insert(log.frames[i]);
        } else {
            ++t.hits;
        }
    }
    if (ally.blast) t.hits = int(frames.size());
    return t;
}

ENGINE_COMPONENT(HitLog)

// A row of the table: the hits of one ally's shots at each distance, checked across its reach.
void hitsByDistance(const Ally& ally) {
    const float distances[] = {4, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 40, 60};
    std::string row = std::string(ally.name) + ", hits of " + std::to_string(ally.shots) + " shots at distance";
    for (float d : distances) {
        const Tally t = trial(ally, d, ally.shots, 11);
        row += "  " + std::to_string(int(d)) + ":" + std::to_string(t.hits);
        if (d >= ally.reach.nearest && d <= ally.reach.farthest) {
            EXPECT_GE(t.share(), ally.reach.least)
                << ally.name << " at distance " << d << ": " << t.hits << " of " << t.shots << " shots hit";
        }
    }
    std::printf("%s\n", row.c_str());
}

}  // namespace

TEST(AlliesReach, TheHunterHitsAcrossItsReach) {
    hitsByDistance({"hunter", "b_hunter", "arrow_fly", false, 60, allies_reach::kHunter});
}

TEST(AlliesReach, TheGuardHitsAcrossItsReach) {
    hitsByDistance({"guard", "b_guard", "cannon_shot", false, 60, allies_reach::kGuard});
}

// A ball's blast touches enemies well; fewer shots tell its share as surely.
TEST(AlliesReach, TheCannonHitsAcrossItsReach) {
    hitsByDistance({"cannon", "b_cannon", "cannon_shot", true, 30, allies_reach::kCannon});
}
