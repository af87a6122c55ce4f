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
constexpr float kEnemyHp = 400.f;    // late-level toughness

struct LateBattle {
    HeadlessApp app{[] {
        AppOptions o;
        o.memoryStore = true;
        o.seed = 11;
        return o;
    }()};
    World& w = app.world();
    ObjectRef enemyTemplate, enemys;
    float spawnTimer = 0;
    uint64_t enemiesSpawned = 0;

    LateBattle() {
        w.input().setScreenSize({1920, 1080});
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

    // An enemy as the game builds them: root with Enemy, "Character", hit colliders two and
    // three levels down, tagged "Enemy".
    ObjectRef makeEnemyTemplate() {
        ObjectRef root = w.create("enemy");
        root.setLayer(10);
        Enemy& e = root.addComponent<Enemy>();
        e.hp = kEnemyHp;
        e.speed = 3.5f;
        e.gold = 5;
        ObjectRef character = w.create("Character", root);
        struct Part {
            const char* name;
            Vec3 pos, size;
        };
        for (Part p : {Part{"body", {0, 1.1f, 0}, {1, 1.4f, 1}}, Part{"legs", {0, 0.35f, 0}, {0.8f, 0.7f, 1}},
                       Part{"head", {0, 2.1f, 0}, {0.7f, 0.6f, 1}}}) {
            ObjectRef part = w.create(p.name, character);
            part.setLocalPosition(p.pos);
            part.setTag("Enemy");
            part.setLayer(10);
            part.addComponent<BoxCollider>().size = p.size;
        }
        ObjectRef headPivot = w.create("headPivot", character);
        ObjectRef face = w.create("face", headPivot);
        face.setLocalPosition({0.3f, 2.1f, 0});
        face.setTag("Enemy");
        face.setLayer(10);
        face.addComponent<BoxCollider>().size = {0.3f, 0.4f, 1};
        w.markAsset(root);
        return root;
    }

    void frame() {
        spawnTimer += kFrame;
        if (spawnTimer > kSpawnEvery) {
            spawnTimer = 0;
            ObjectRef e = w.instantiate(enemyTemplate, {-150, 0, 0}, Quat{});
            e.setParent(enemys, true);
            ++enemiesSpawned;
        }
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
    uint64_t frames = 0;
    for (auto _ : state) {
        battle.frame();
        ++frames;
    }
    const double seconds = double(frames) * kFrame;
    state.counters["shots_per_game_s"] = double(battle.shots() - shotsBefore) / seconds;
    state.counters["objects"] = double(battle.w.objectCount());
    state.counters["physics"] = battle.w.physics() ? 1 : 0;
    state.counters["enemies_spawned"] = double(battle.enemiesSpawned);
}
BENCHMARK(BM_LateBattleWithSixtyAllies)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
