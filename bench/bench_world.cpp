// The engine core under load: a world of 10,000 moving objects that report to a hub, and the
// cost of the operations the game does most (send, broadcast, lookup by name, template copy).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

// Counts heap allocations, so the frame benchmark can show that a frame allocates nothing.
// (g++ cannot see that these replace the global pair and warns about mixing them.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> gAllocations{0};
void* operator new(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

// The hub that every mover reports to; it counts the reports.
class BenchHub : public Component {
public:
    int64_t reports = 0;
    void Report(ObjectRef) { ++reports; }
    void Tick() { ++reports; }
    static void describe(Describe<BenchHub>& d) {
        d.message("Report", &BenchHub::Report).message("Tick", &BenchHub::Tick);
    }
};
ENGINE_COMPONENT(BenchHub)

// Moves its object every frame and reports itself to the hub every half second.
class BenchMover : public Component {
public:
    ObjectRef hub;
    Vec3 velocity{1, 0, 0};
    float timer = 0;
    float speed = 1;
    void onUpdate(float dt) override {
        ObjectRef self = object();
        Vec3 p = self.position();
        p += velocity * (speed * dt);
        if (p.x > 2900.f) p.x = 0;
        self.setPosition(p);
        timer -= dt;
        if (timer <= 0) {
            timer += 0.5f;
            hub.broadcast("Report", self);
        }
    }
    static void describe(Describe<BenchMover>& d) {
        d.field("hub", &BenchMover::hub).field("velocity", &BenchMover::velocity).field("timer", &BenchMover::timer);
    }
};
ENGINE_COMPONENT(BenchMover)

constexpr int kObjects = 10000;

struct MoverWorld {
    World w{3};
    ObjectRef hub;
    MoverWorld() {
        hub = w.create("_GameSystem");
        hub.addComponent<BenchHub>();
        for (int i = 0; i < kObjects; ++i) {
            ObjectRef o = w.create("enemy" + std::to_string(i));
            o.setPosition({w.random().range(0.f, 2900.f), 24, 0});
            auto& m = o.addComponent<BenchMover>();
            m.hub = hub;
            m.speed = w.random().range(20.f, 60.f);
            m.timer = w.random().range(0.01f, 0.5f);
        }
        for (int i = 0; i < 30; ++i) w.frame(1.f / 60);  // warm-up: every start done
    }
};

void BM_FrameOf10000Movers(benchmark::State& state) {
    MoverWorld mw;
    uint64_t allocationsBefore = gAllocations.load();
    for (auto _ : state) mw.w.frame(1.f / 60);
    uint64_t allocations = gAllocations.load() - allocationsBefore;
    auto* hub = mw.hub.getComponent<BenchHub>();
    benchmark::DoNotOptimize(hub->reports);
    state.counters["ns_per_object"] = benchmark::Counter(double(state.iterations()) * kObjects,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reports_per_frame"] = double(hub->reports) / double(state.iterations() + 30);
    state.counters["allocations_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_FrameOf10000Movers)->Unit(benchmark::kMicrosecond);

void BM_Send(benchmark::State& state) {
    MoverWorld mw;
    ObjectRef arg = mw.w.find("enemy17");
    for (auto _ : state) mw.hub.send("Report", arg);
    benchmark::DoNotOptimize(mw.hub.getComponent<BenchHub>()->reports);
}
BENCHMARK(BM_Send);

void BM_BroadcastToTreeOf10(benchmark::State& state) {
    World w;
    ObjectRef root = w.create("root");
    root.addComponent<BenchHub>();
    ObjectRef parent = root;
    for (int i = 1; i < 10; ++i) {
        ObjectRef o = w.create("node" + std::to_string(i), i % 3 == 0 ? root : parent);
        o.addComponent<BenchHub>();
        parent = o;
    }
    for (auto _ : state) root.broadcast("Tick");
    benchmark::DoNotOptimize(root.getComponent<BenchHub>()->reports);
}
BENCHMARK(BM_BroadcastToTreeOf10);

// Lookup by exact name among n objects (the argument); the time stays flat as n grows.
void BM_FindByName(benchmark::State& state) {
    const int n = int(state.range(0));
    World w;
    for (int i = 0; i < n; ++i) w.create("enemy" + std::to_string(i));
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) names.push_back("enemy" + std::to_string(i * 151 % n));
    names.push_back("nobody");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.find(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FindByName)->Arg(100)->Arg(1000)->Arg(kObjects)->Arg(100000)->Complexity(benchmark::o1);

void BM_CopyTemplateOf20(benchmark::State& state) {
    World w;
    ObjectRef hub = w.create("hub");
    ObjectRef templ = w.create("EnemyTemplate");
    std::vector<ObjectRef> nodes{templ};
    for (int i = 1; i < 20; ++i) {
        ObjectRef o = w.create("part" + std::to_string(i), nodes[size_t(i - 1) / 3]);
        o.setLocalPosition({float(i), 0, 0});
        auto& m = o.addComponent<BenchMover>();
        m.hub = i % 2 ? hub : nodes[0];
        nodes.push_back(o);
    }
    std::vector<ObjectRef> copies;
    copies.reserve(1024);
    for (auto _ : state) {
        copies.push_back(w.instantiate(templ, {1, 2, 0}, {}));
        if (copies.size() == 1024) {
            state.PauseTiming();
            for (ObjectRef c : copies) c.remove();
            // The copies' first steps report to a hub without a handler; their warnings are
            // not what this measures.
            LogSink previous = setLogSink([](LogLevel, std::string_view) {});
            w.frame(0.f);
            setLogSink(std::move(previous));
            copies.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CopyTemplateOf20);

}  // namespace

BENCHMARK_MAIN();
