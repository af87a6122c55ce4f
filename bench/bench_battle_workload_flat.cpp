// The standard battle workload (see bench_battle_workload.cpp) written as a plain loop over
// arrays, without the engine: the same enemies, arrows, random draws, motion, overlap tests and
// counts, so that the engine's frame can be read against the least the same work can cost.
// Enemies are sorted into buckets along x each frame; an arrow that reaches the enemies' band
// tests the enemies of the buckets around it. As in the engine, every hit of a frame is found
// before any of them takes effect, and an arrow that touches two enemies hits the one made first.
//
// Units are pixels and seconds with y up (the ground is at y 0, enemies stand on it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60;
constexpr int kWarmUp = 30;
constexpr int kTimed = 600;
constexpr float kWorldRight = 2900;
constexpr float kGravityPx = -980;
constexpr float kLaunchX = 2950, kLaunchY = 400;
constexpr float kHalfW = 12, kHalfH = 24, kRadius = 3;
constexpr float kBucket = kHalfW / 2;  // a quarter of an enemy's width

std::mt19937 gRng;
float uniform(float a, float b) {
    return std::uniform_real_distribution<float>(a, b)(gRng);
}

struct FlatBattle {
    // Enemies (centre y kHalfH) and arrows, one array per value.
    std::vector<float> ex, speed, hp, reportIn;
    std::vector<float> ax, ay, avx, avy;
    std::vector<uint64_t> stoppedAt;  // frame of the hit, 0 while flying
    // The enemies by bucket of their left edge: bucketStart[b] .. bucketStart[b + 1] in byBucket.
    std::vector<uint32_t> bucketStart, byBucket, bucketOf;
    std::vector<float> sortedX;
    std::vector<uint32_t> hitArrow, hitEnemy;  // the hits of this frame
    uint64_t frame = 0;
    int64_t reports = 0, hits = 0, kills = 0, misses = 0;

    FlatBattle(int enemies, int arrows) {
        gRng.seed(20261223);
        for (int i = 0; i < enemies; ++i) {
            ex.push_back(uniform(0, kWorldRight));
            speed.push_back(uniform(20, 60));
            reportIn.push_back(uniform(0.01f, 0.5f));
            hp.push_back(3);
        }
        ax.resize(size_t(arrows));
        ay.resize(size_t(arrows));
        avx.resize(size_t(arrows));
        avy.resize(size_t(arrows));
        stoppedAt.resize(size_t(arrows));
        for (int i = 0; i < arrows; ++i) launch(size_t(i), uniform(0, 1.2f));
        bucketStart.resize(size_t(kWorldRight / kBucket) + 3);
        byBucket.resize(size_t(enemies));
        sortedX.resize(size_t(enemies));
        bucketOf.resize(size_t(enemies));
        for (int i = 0; i < kWarmUp; ++i) step();
        reports = hits = kills = misses = 0;
    }

    // Placed `along` seconds along its path from the launch point.
    void launch(size_t i, float along) {
        float vx = -uniform(300, 1400), vy = uniform(0, 600);
        ax[i] = kLaunchX + vx * along;
        ay[i] = kLaunchY + vy * along + 0.5f * kGravityPx * along * along;
        avx[i] = vx;
        avy[i] = vy + kGravityPx * along;
        stoppedAt[i] = 0;
    }

    uint32_t bucket(float x) const {
        const float b = std::floor((x + kHalfW) / kBucket);
        return uint32_t(std::clamp(b, 0.f, float(bucketStart.size() - 2)));
    }

    void step() {
        ++frame;
        const size_t n = ex.size(), m = ax.size();
        // Arrows in flight fall and move.
        for (size_t i = 0; i < m; ++i) {
            if (stoppedAt[i] != 0) continue;
            avy[i] += kGravityPx * kFrame;
            ax[i] += avx[i] * kFrame;
            ay[i] += avy[i] * kFrame;
        }
        // Enemies into buckets (a counting sort), then every arrow in the band against its buckets.
        std::fill(bucketStart.begin(), bucketStart.end(), 0u);
        for (size_t j = 0; j < n; ++j) {
            bucketOf[j] = bucket(ex[j] - kHalfW);
            ++bucketStart[bucketOf[j] + 1];
        }
        for (size_t b = 1; b < bucketStart.size(); ++b) bucketStart[b] += bucketStart[b - 1];
        for (size_t j = 0; j < n; ++j) {
            const uint32_t at = bucketStart[bucketOf[j]]++;
            byBucket[at] = uint32_t(j);
            sortedX[at] = ex[j];
        }
        for (size_t b = bucketStart.size() - 1; b > 0; --b) bucketStart[b] = bucketStart[b - 1];
        bucketStart[0] = 0;
        hitArrow.clear();
        hitEnemy.clear();
        for (size_t i = 0; i < m; ++i) {
            if (stoppedAt[i] != 0 || ay[i] - kRadius > 2 * kHalfH || ay[i] + kRadius < 0) continue;
            const uint32_t first = bucketStart[bucket(ax[i] - kRadius - 2 * kHalfW)];
            const uint32_t last = bucketStart[bucket(ax[i] + kRadius) + 1];
            uint32_t best = UINT32_MAX;
            for (uint32_t k = first; k < last; ++k) {
                const float dx = std::max(std::fabs(ax[i] - sortedX[k]) - kHalfW, 0.f);
                const float dy = std::max(std::fabs(ay[i] - kHalfH) - kHalfH, 0.f);
                if (dx * dx + dy * dy <= kRadius * kRadius) best = std::min(best, byBucket[k]);
            }
            if (best == UINT32_MAX) continue;
            hitArrow.push_back(uint32_t(i));
            hitEnemy.push_back(best);
        }
        for (size_t h = 0; h < hitArrow.size(); ++h) {
            const uint32_t j = hitEnemy[h];
            ++hits;
            if (--hp[j] <= 0) {
                ++kills;
                hp[j] = 3;
                ex[j] = uniform(0, kWorldRight);
            }
            stoppedAt[hitArrow[h]] = frame;
            avx[hitArrow[h]] = avy[hitArrow[h]] = 0;
        }
        // Enemies walk and report; arrows that stopped or fell are launched again.
        for (size_t j = 0; j < n; ++j) {
            ex[j] += speed[j] * kFrame;
            if (ex[j] > kWorldRight) ex[j] = 0;
            reportIn[j] -= kFrame;
            if (reportIn[j] <= 0) {
                reportIn[j] += 0.5f;
                ++reports;
            }
        }
        for (size_t i = 0; i < m; ++i) {
            if (stoppedAt[i] != 0) {
                if (frame > stoppedAt[i]) launch(i, 0);
            } else if (ay[i] < 0) {
                ++misses;
                launch(i, 0);
            }
        }
    }
};

void BM_BattleWorkloadFlat(benchmark::State& state) {
    FlatBattle battle(int(state.range(0)), int(state.range(1)));
    std::vector<double> wall;
    wall.reserve(kTimed);
    for (auto _ : state) {
        const auto w0 = std::chrono::steady_clock::now();
        battle.step();
        const auto w1 = std::chrono::steady_clock::now();
        const double step = std::chrono::duration<double>(w1 - w0).count();
        state.SetIterationTime(step);
        wall.push_back(step * 1e6);
    }
    std::sort(wall.begin(), wall.end());
    state.counters["median_us"] = wall[wall.size() / 2];
    state.counters["p95_us"] = wall[std::min(wall.size() - 1, size_t(0.95 * double(wall.size())))];
    state.counters["reports"] = double(battle.reports);
    state.counters["hits"] = double(battle.hits);
    state.counters["kills"] = double(battle.kills);
    state.counters["misses"] = double(battle.misses);
}

}  // namespace

BENCHMARK(BM_BattleWorkloadFlat)
    ->Args({100, 300})
    ->Args({1000, 3000})
    ->Args({5000, 10000})
    ->Iterations(kTimed)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
