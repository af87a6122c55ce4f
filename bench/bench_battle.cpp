// The real "Battle" scene, headless, with the aiming stick held so that the hero keeps shooting
// (and cannot die, so the waves pile up). Reports how many simulated seconds one wall second
// covers over the first ten levels, and the time of one frame step at level 44.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "battle/enemies/main_game_respawn.h"
#include "battle/hero/controllers.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

struct ScriptedBattle {
    HeadlessApp app{[] {
        AppOptions o;
        o.memoryStore = true;
        o.seed = 5;
        return o;
    }()};
    World& w = app.world();
    MainGameRespawn* respawn = nullptr;

    ScriptedBattle() {
        w.input().setScreenSize({1280, 720});
        if (!app.start("Battle")) throw std::runtime_error("the Battle scene does not load");
        app.step(kFrame);
        w.find("Hero").getComponent<Controllers>()->godMode = true;
        respawn = w.find("MainGameRespawn").getComponent<MainGameRespawn>();
        // Face the enemies: a short step to the left (the drive then decays but keeps its sign).
        w.input().setAxis("Horizontal", -1.f);
        app.step(kFrame);
        w.input().setAxis("Horizontal", 0.f);
        // Facing left, a drag down and to the right shoots up and to the left.
        w.input().setAxis("Horizontal2", 0.8f);
        w.input().setAxis("Vertical2", -0.35f);
    }

    // Runs until the given level has started; returns the simulated seconds.
    double runUntilLevel(int32_t level) {
        double start = w.scaledTime();
        uint64_t n = 0;
        while (respawn->currentLevel() < level) {
            // Sweep the aim between a flat and a high shot every few seconds.
            float phase = float((n / 90) % 4);
            w.input().setAxis("Vertical2", -0.1f - 0.15f * phase);
            app.step(kFrame);
            ++n;
        }
        return w.scaledTime() - start;
    }
};

void BM_FirstTenLevels(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        ScriptedBattle b;
        auto t0 = std::chrono::steady_clock::now();
        simulated += b.runUntilLevel(11);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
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
    state.counters["level"] = double(b.respawn->currentLevel());
}
BENCHMARK(BM_FrameAtLevel44)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
