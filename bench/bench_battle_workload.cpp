// The standard battle workload, run through the engine's own objects, components, named
// messages and physics: n walking enemies (box triggers) reporting to a hub, m arrows (sphere
// triggers on rigid bodies under gravity) raining on them. One benchmark iteration is one frame
// of World::frame at 1/60 s; the counters give the median and 95th percentile frame step and
// the counts that show the work was done.
//
// The frame step is timed on the wall clock, read right around World::frame (a read costs some
// 20 ns). The thread's CPU time is given too (cpu_*): on a busy machine time spent waiting for a
// core does not count there, but reading that clock is a system call, and about a microsecond of
// it falls inside each measured frame, which at the smallest size is a tenth of the frame.
//
// Units are pixels and seconds with y up here (the ground is at y 0, enemies stand on it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kWarmUp = 30;
constexpr int kTimed = 600;
constexpr float kWorldRight = 2900;
constexpr float kGravityPx = -980;
constexpr int kEnemyLayer = 10, kArrowLayer = 11;
const Vec3 kLaunch{2950, 400, 0};  // 600 px below the top, 400 above the ground

std::mt19937 gRng;
float uniform(float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(gRng);
}

// Counts what the enemies and arrows tell it.
class WorkloadHub : public Component {
public:
    int64_t reports = 0, hits = 0, kills = 0, misses = 0;
    void Report(ObjectRef) { ++reports; }
    void Kill(ObjectRef) { ++kills; }
    void Miss() { ++misses; }
    static void describe(Describe<WorkloadHub>& d) {
        d.message("Report", &WorkloadHub::Report)
            .message("Kill", &WorkloadHub::Kill)
            .message("Miss", &WorkloadHub::Miss);
    }
};

class WorkloadEnemy : public Component {
public:
    float speed = 0;
    float hp = 3;
    float reportIn = 0;
    ObjectRef hub;
    WorkloadHub* hubCounts = nullptr;

    void onUpdate(float dt) override {
        ObjectRef self = object();
        Vec3 p = self.position();
        p.x += speed * dt;
        if (p.x > kWorldRight) p.x = 0;
        self.setPosition(p);
        reportIn -= dt;
        if (reportIn <= 0) {
            reportIn += 0.5f;
            hub.send("Report", self);
        }
    }
    void Damage(float d) {
        ++hubCounts->hits;
        hp -= d;
        if (hp <= 0) {
            hub.send("Kill", object());
            hp = 3;
            Vec3 p = object().position();
            p.x = uniform(0, kWorldRight);
            object().setPosition(p);
        }
    }
    static void describe(Describe<WorkloadEnemy>& d) { d.message("Damage", &WorkloadEnemy::Damage); }
};

class WorkloadArrow : public Component {
public:
    RigidBody* body = nullptr;
    ObjectRef hub;
    uint64_t stoppedAt = 0;  // frame of the hit, 0 while flying

    void launch(float along) {
        Vec3 v{-uniform(300, 1400), uniform(0, 600), 0};
        Vec3 p = kLaunch + v * along + Vec3{0, 0.5f * kGravityPx * along * along, 0};
        v.y += kGravityPx * along;
        object().setPosition(p);
        body->velocity = v;
        body->isKinematic = false;
        stoppedAt = 0;
    }
    void onUpdate(float) override {
        if (stoppedAt != 0) {
            if (world().frameCount() > stoppedAt) launch(0);
        } else if (object().position().y < 0) {
            hub.send("Miss");
            launch(0);
        }
    }
    void onTrigger(Collider& other) override {
        if (stoppedAt != 0) return;  // one hit per flight
        other.object().send("Damage", 1.f);
        stoppedAt = world().frameCount();
        body->velocity = {};
        body->isKinematic = true;
    }
};

}  // namespace

ENGINE_COMPONENT(WorkloadHub)
ENGINE_COMPONENT(WorkloadEnemy)
ENGINE_COMPONENT(WorkloadArrow)

namespace {

struct Battle {
    World world{3};
    PhysicsWorld physics;
    WorkloadHub* hub = nullptr;

    Battle(int enemies, int arrows) {
        gRng.seed(20261223);
        physics::resetLayerMatrix();
        physics::setLayersCollide(kEnemyLayer, kEnemyLayer, false);
        physics::setLayersCollide(kArrowLayer, kArrowLayer, false);
        physics.setGravity({0, kGravityPx, 0});
        world.setPhysics(&physics);
        ObjectRef hubObj = world.create("Hub");
        hub = &hubObj.addComponent<WorkloadHub>();
        for (int i = 0; i < enemies; ++i) {
            ObjectRef e = world.create("Enemy");
            e.setLayer(kEnemyLayer);
            e.setTag("Enemy");
            e.setPosition({uniform(0, kWorldRight), 24, 0});
            auto& box = e.addComponent<BoxCollider>();
            box.size = {24, 48, 24};
            auto& en = e.addComponent<WorkloadEnemy>();
            en.speed = uniform(20, 60);
            en.reportIn = uniform(0.01f, 0.5f);
            en.hub = hubObj;
            en.hubCounts = hub;
        }
        for (int i = 0; i < arrows; ++i) {
            ObjectRef a = world.create("Arrow");
            a.setLayer(kArrowLayer);
            auto& rb = a.addComponent<RigidBody>();
            a.addComponent<SphereCollider>().radius = 3;
            auto& ar = a.addComponent<WorkloadArrow>();
            ar.body = &rb;
            ar.hub = hubObj;
            ar.launch(uniform(0, 1.2f));
        }
        for (int i = 0; i < kWarmUp; ++i) world.frame(kFrame);
        hub->reports = hub->hits = hub->kills = hub->misses = 0;
    }
    ~Battle() { physics::resetLayerMatrix(); }
};

// The CPU time of this thread.
double threadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_BattleWorkload(benchmark::State& state) {
    Battle battle(int(state.range(0)), int(state.range(1)));
    std::vector<double> cpu, wall;
    cpu.reserve(kTimed);
    wall.reserve(kTimed);
    for (auto _ : state) {
        // The CPU clock's reads enclose the wall clock's, so that the wall time holds none of them.
        const double c0 = threadSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        battle.world.frame(kFrame);
        const auto w1 = std::chrono::steady_clock::now();
        const double c1 = threadSeconds();
        const double step = std::chrono::duration<double>(w1 - w0).count();
        state.SetIterationTime(step);
        wall.push_back(step * 1e6);
        cpu.push_back((c1 - c0) * 1e6);
    }
    auto pct = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    state.counters["median_us"] = pct(wall, 0.5);
    state.counters["p95_us"] = pct(wall, 0.95);
    state.counters["cpu_median_us"] = pct(cpu, 0.5);
    state.counters["cpu_p95_us"] = pct(cpu, 0.95);
    state.counters["reports"] = double(battle.hub->reports);
    state.counters["hits"] = double(battle.hub->hits);
    state.counters["kills"] = double(battle.hub->kills);
    state.counters["misses"] = double(battle.hub->misses);
    state.counters["contacts"] = double(battle.physics.lastStep().overlaps);
}

}  // namespace

BENCHMARK(BM_BattleWorkload)
    ->Args({100, 300})
    ->Args({1000, 3000})
    ->Args({5000, 10000})
    ->Iterations(kTimed)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
