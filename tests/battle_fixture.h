// A small battle world for the hero, camera, spawner and hub tests: every object those
// components look up, built in code, with probes that record what reaches them.
#pragma once

#include <string>
#include <vector>

#include "battle/allies/system_game.h"
#include "battle/enemies/main_game_respawn.h"
#include "battle/hero/camera_movement.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"

namespace battle_test {

// Records "SetDmg", "SetText", "StartAbility", "RewardShow" and "ButtonPress".
class BattleProbe : public engine::Component {
public:
    std::vector<float> dmgs;
    std::vector<std::string> texts;
    int abilities = 0, rewardShows = 0;
    void SetDmg(float d) { dmgs.push_back(d); }
    void SetText(const std::string& t) { texts.push_back(t); }
    void StartAbility() { ++abilities; }
    void RewardShow() { ++rewardShows; }
    static void describe(engine::Describe<BattleProbe>& d) {
        d.message("SetDmg", &BattleProbe::SetDmg)
            .message("SetText", &BattleProbe::SetText)
            .message("StartAbility", &BattleProbe::StartAbility)
            .message("RewardShow", &BattleProbe::RewardShow);
    }
};

struct BattleWorld {
    engine::World w{11};
    engine::ObjectRef camera, hub, hero, spareHero, spawner, enemys, guiButtons, deathBg, afterDead, revive;
    engine::ObjectRef base, stick, held, arrowTemplate;
    std::vector<engine::ObjectRef> enemyTemplates;

    // Which parts to build: a test of the hub alone needs no hero.
    struct Parts {
        bool hero = true;
        bool spawner = true;
        bool camera = true;
    };

    BattleWorld() : BattleWorld(Parts{}) {}
    explicit BattleWorld(Parts parts, const engine::StoreValues& stored = {});

    engine::ObjectRef button(const std::string& name, engine::ObjectRef parent, engine::Vec3 localPos);
    // One frame of 1/60 s (real time; the world scales it).
    void frame(float dt = 1.f / 60) { w.frame(dt); }
    void run(float seconds, float dt = 1.f / 60) {
        for (float t = 0; t < seconds; t += dt) w.frame(dt);
    }
    // A tap at a screen point during the next frame.
    void tap(engine::Vec2 screen);
    // The screen point of a world position, seen from the main camera.
    engine::Vec2 screenOf(engine::ObjectRef obj) const;

    Controllers& controllers() { return *hero.getComponent<Controllers>(); }
    SystemGame& system() { return *hub.getComponent<SystemGame>(); }
    MainGameRespawn& respawn() { return *spawner.getComponent<MainGameRespawn>(); }
    CameraMovement& cam() { return *camera.getComponent<CameraMovement>(); }
    std::string text(const std::string& name) const { return w.find(name).getComponent<engine::Text>()->text; }
    int clicks() const { return int(hub.getComponent<engine::AudioSource>()->playCount()); }
    // The copies of a template that are roots (hired allies, arrows in flight).
    std::vector<engine::ObjectRef> rootsNamed(const std::string& prefix) const;

private:
    int64_t nextTouch_ = 1;
};

}  // namespace battle_test
