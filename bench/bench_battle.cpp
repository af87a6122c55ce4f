// The real "Battle" scene, headless, with the aiming stick held so that the hero keeps shooting
// at the front-most enemy (and cannot die, so whatever he does not kill piles up). Reports how many simulated seconds
// one wall second covers over the first ten levels, and the time of one frame step at level 44.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "battle/allies/system_game.h"
#include "battle/enemies/main_game_respawn.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

struct ScriptedBattle {
    HeadlessApp app{AppOptions::inMemory(5)};
    World& w = app.world();
    MainGameRespawn* respawn = nullptr;
    SystemGame* hub = nullptr;
    ObjectRef hero;

    ScriptedBattle() {
        w.setScreenSize({1280, 720});
        // The best bow and arrows, as a player who reaches the late levels has them.
        app.store().set("bow", 10);
        app.store().set("arrow", 10);
        if (!app.start("Battle")) throw std::runtime_error("the Battle scene does not load");
        app.step(kFrame);
        hero = w.find("Hero");
        hero.getComponent<Controllers>()->godMode = true;
        respawn = w.find("MainGameRespawn").getComponent<MainGameRespawn>();
        hub = w.find("_GameSystem").getComponent<SystemGame>();
        // Face the enemies: a short step to the left (the drive then decays but keeps its sign).
        w.input().setAxis("Horizontal", -1.f);
        app.step(kFrame);
        w.input().setAxis("Horizontal", 0.f);
        // Facing left, a drag down and to the right shoots up and to the left.
        aim();
    }

    // A full drag down and to the right for a lob that lands on the front-most enemy (where it
    // will be when the arrow comes down), or a 45-degree lob when it is out of reach.
    void aim() {
        constexpr float kSpeed = 21.f;  // launch speed of a full drag
        constexpr float kEnemyPace = 8.f;
        ObjectRef target = hub->FirstGo;
        float range = 30.f;
        if (target) range = hero.position().x - target.position().x;
        float angle = 0.7854f;
        for (int i = 0; i < 3; ++i) {
            float s = range * 9.81f / (kSpeed * kSpeed);
            angle = s >= 1.f ? 0.7854f : 0.5f * std::asin(std::max(s, 0.f));
            float flight = range / (kSpeed * std::cos(angle));
            range = std::max(0.f, (target ? hero.position().x - target.position().x : 30.f) - kEnemyPace * flight);
        }
        w.input().setAxis("Horizontal2", std::cos(angle));
        w.input().setAxis("Vertical2", -std::sin(angle));
    }

    // Runs until the given level has started; returns the simulated seconds.
    double runUntilLevel(int32_t level) {
        double start = w.scaledTime();
        while (respawn->currentLevel() < level) {
            aim();
            app.step(kFrame);
        }
        return w.scaledTime() - start;
    }
};

void BM_FirstTenLevels(benchmark::State& state) {
    double simulated = 0, wall = 0;
    uint32_t shots = 0, kills = 0;
    for (auto _ : state) {
        ScriptedBattle b;
        auto t0 = std::chrono::steady_clock::now();
        simulated += b.runUntilLevel(11);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        shots = b.w.find("arrow_fly").getComponent<AudioSource>()->playCount();
        kills = b.w.find("enemy_death").getComponent<AudioSource>()->playCount();
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["shots"] = double(shots);
    state.counters["kills"] = double(kills);
    state.counters["simulated_s"] = simulated / double(state.iterations());
}
BENCHMARK(BM_FirstTenLevels)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FrameAtLevel44(benchmark::State& state) {
    ScriptedBattle b;
    b.runUntilLevel(44);
    b.app.step(kFrame);
    for (auto _ : state) b.app.step(kFrame);
    state.counters["objects"] = double(b.w.objectCount());
    state.counters["enemies"] = double(b.w.find("Enemys").childCount());
    state.counters["battle_gold"] = double(b.hub->battleGold());
    state.counters["level"] = double(b.respawn->currentLevel());
}
BENCHMARK(BM_FrameAtLevel44)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
