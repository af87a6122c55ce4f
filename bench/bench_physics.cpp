// The physics step alone: a field like the battle workload's (a third of the colliders are
// enemy boxes standing on the ground, two thirds arrow spheres on moving rigid bodies, a part of
// them among the enemies), from 1,000 to 10,000 colliders. The step should grow near linearly.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60;
constexpr float kWidth = 2900;

void BM_PhysicsStep(benchmark::State& state) {
    const int colliders = int(state.range(0));
    std::mt19937 rng(5);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    physics::resetLayerMatrix();
    physics::setLayersCollide(10, 10, false);
    physics::setLayersCollide(11, 11, false);
    World world;
    PhysicsWorld phys;
    phys.setGravity({});
    // The field's width grows with the count, so the density stays that of the 5000/10000 battle.
    const float width = kWidth * float(colliders) / 15000.f;
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < colliders; ++i) {
        ObjectRef o = world.create("c");
        if (i % 3 == 0) {
            o.setLayer(10);
            o.setPosition({u(0, width), 24, 0});
            o.addComponent<BoxCollider>().size = {24, 48, 24};
        } else {
            o.setLayer(11);
            o.setPosition({u(0, width), u(0, 400), 0});
            o.addComponent<SphereCollider>().radius = 3;
            auto& rb = o.addComponent<RigidBody>();
            rb.velocity = {u(-600, 600), u(-600, 600), 0};
            bodies.push_back(&rb);
        }
    }
    uint64_t steps = 0, began = 0;
    for (auto _ : state) {
        phys.step(world, kDt);
        began += phys.lastStep().began;
        if (++steps % 30 == 0)  // back and forth, so the field keeps its shape
            for (RigidBody* rb : bodies) rb->velocity = -rb->velocity;
    }
    state.counters["colliders"] = double(phys.lastStep().colliders);
    state.counters["overlaps"] = double(phys.lastStep().overlaps);
    state.counters["began_per_step"] = double(began) / double(steps);
    state.counters["ns_per_collider"] = benchmark::Counter(double(colliders) * double(steps),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(colliders);
    physics::resetLayerMatrix();
}

}  // namespace

BENCHMARK(BM_PhysicsStep)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
