// A late battle with a full army of allies: 20 hunters, 20 guard archers and 20 cannons, all
// firing at a steady stream of enemies walking in from the left. Measures one frame step (the
// allies, their arrows and cannonballs, the enemies, the physics) at 60 frames per second.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/allies/system_game.h"
#include "battle/enemies/enemy.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kAlliesOfEachKind = 20;
constexpr float kSpawnEvery = 0.4f;  // seconds between enemies
constexpr float kFieldEnd = 60.f;    // enemies beyond this x have passed the allies

struct LateBattle {
    HeadlessApp app{AppOptions::inMemory(11)};
    World& w = app.world();
    ObjectRef enemyTemplate, enemys;
    float spawnTimer = 0;
    uint64_t enemiesSpawned = 0;

    LateBattle() {
        w.setScreenSize({1920, 1080});
        ObjectRef camera = w.create("Main Camera");
        camera.setPosition({0, 8, -26});
        camera.addComponent<Camera>();
        ObjectRef hub = w.create("_GameSystem");
        hub.addComponent<SystemGame>();
        hub.addComponent<AudioSource>().clip = "click";
        w.create("t_gold").addComponent<Text>();
        for (const char* s : {"arrow_fly", "cannon_shot", "explosing", "arrow_hit", "enemy_death"})
            w.create(s).addComponent<AudioSource>().clip = s;
        ObjectRef dmgText = w.create("DmgText");
        dmgText.addComponent<Text>();
        dmgText.setPosition({0, -500, 0});
        ObjectRef ground = w.create("Ground");
        ground.setLayer(12);
        ground.setPosition({-60, -1, 0});
        ground.addComponent<BoxCollider>().size = {400, 2, 4};
        enemys = w.create("Enemys");
        enemyTemplate = makeEnemyTemplate();

        SceneLoader& loader = app.loader();
        for (int i = 0; i < kAlliesOfEachKind; ++i) {
            const float f = float(i) / (kAlliesOfEachKind - 1);
            loader.instantiatePrefab(w, "allies/hunter").setPosition({41, 0, 0});
            loader.instantiatePrefab(w, "allies/guard").setPosition({38.1f + 7.f * f, 13, 0});
            loader.instantiatePrefab(w, "allies/cannon").setPosition({34.1f + 5.f * f, 11, 0});
        }
    }

    // The late levels' enemy, straight from its template.
    ObjectRef makeEnemyTemplate() {
        ObjectRef t = app.loader().instantiatePrefab(w, "enemies/death");
        w.markAsset(t);
        return t;
    }

    void frame() {
        spawnTimer += kFrame;
        if (spawnTimer > kSpawnEvery) {
            spawnTimer = 0;
            ObjectRef e = w.instantiate(enemyTemplate, {-150, 0, 0}, Quat{});
            e.setParent(enemys, true);
            ++enemiesSpawned;
        }
        // There is no hero to stop the wave: enemies that walk past the allies leave the field.
        for (ObjectRef e : enemys.children())
            if (e.position().x > kFieldEnd) e.remove();
        app.step(kFrame);
    }

    uint64_t shots() const {
        return w.find("arrow_fly").getComponent<AudioSource>()->playCount() +
               w.find("cannon_shot").getComponent<AudioSource>()->playCount();
    }
};

void BM_LateBattleWithSixtyAllies(benchmark::State& state) {
    LateBattle battle;
    // Reach the steady state: the stream is on the field and every ally has been firing.
    for (int i = 0; i < 60 * 40; ++i) battle.frame();
    const uint64_t shotsBefore = battle.shots();
    const int32_t goldBefore = battle.w.store().get("gold");
    const int32_t goldPerKill = battle.enemyTemplate.getComponent<Enemy>()->gold;
    uint64_t frames = 0;
    for (auto _ : state) {
        battle.frame();
        ++frames;
    }
    const double seconds = double(frames) * kFrame;
    state.counters["shots_per_game_s"] = double(battle.shots() - shotsBefore) / seconds;
    if (goldPerKill > 0)
        state.counters["kills_per_game_s"] = double(battle.w.store().get("gold") - goldBefore) / goldPerKill / seconds;
    state.counters["objects"] = double(battle.w.objectCount());
    state.counters["physics"] = battle.w.physics() ? 1 : 0;
    state.counters["enemies_spawned"] = double(battle.enemiesSpawned);
}
BENCHMARK(BM_LateBattleWithSixtyAllies)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
