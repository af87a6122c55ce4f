// Drawing a battle-sized frame: 2,000 sprites and 200 texts at 1280x720. Reports the draw calls
// per frame and the CPU time of preparing (walk, sort, batch) and of drawing through GL
// offscreen; and the time from start to the first frame drawn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/assets/scene_loader.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_components.h"
#ifdef ARROWSTAND_HAS_DESKTOP
#include <GLES2/gl2.h>

#include "engine/platform/desktop/desktop_app.h"
#endif

using namespace engine;

namespace {

const char* const kSprites[] = {"test/box", "test/ball", "test/arrow_right", "test/panel"};

// A field of sprites as a battle has them: several parts per figure, a few drawing orders,
// some mirrored, and damage numbers over them.
void fillBattle(World& w) {
    w.setScreenSize({1280, 720});
    ObjectRef cam = w.create("Main Camera");
    cam.setPosition({0, 4, -26});
    cam.addComponent<Camera>();
    w.setMainCamera(cam);
    for (int i = 0; i < 500; ++i) {
        ObjectRef figure = w.create("Figure");
        figure.setPosition({-28.f + float(i % 50) * 1.1f, float(i / 50) * 1.2f - 2.f, float(i % 3) * 0.1f});
        if (i % 2) figure.setLocalScale({-1, 1, 1});
        for (int part = 0; part < 4; ++part) {
            ObjectRef p = w.create("Part", figure);
            p.setLocalPosition({0, float(part) * 0.25f, 0});
            auto& s = p.addComponent<SpriteRenderer>();
            s.sprite = Sprite::named(kSprites[part]);
            s.size = {0.8f, 0.8f};
            s.order = part;
        }
    }
    for (int i = 0; i < 200; ++i) {
        ObjectRef t = w.create("DmgText");
        t.setPosition({-25.f + float(i % 40) * 1.3f, float(i / 40) * 2.f, -0.5f});
        auto& text = t.addComponent<Text>();
        text.text = std::to_string(10 + i);
        text.size = 0.6f;
        text.order = 10;
    }
}

struct Assets {
    SpriteAtlas atlas;
    Font font;
    Assets() {
        atlas.load(AssetPaths::standard());
        font.load(AssetPaths::standard());
    }
};
Assets& assets() {
    static Assets a;
    return a;
}

void BM_PrepareBattleFrame(benchmark::State& state) {
    World w;
    fillBattle(w);
    RenderPrep prep(assets().atlas, assets().font);
    DrawList list;
    for (auto _ : state) {
        prep.build(w, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["draw_calls"] = double(list.drawCalls());
    state.counters["quads"] = double(list.quads());
}
BENCHMARK(BM_PrepareBattleFrame)->Unit(benchmark::kMicrosecond);

#ifdef ARROWSTAND_HAS_DESKTOP
void BM_DrawBattleFrameGl(benchmark::State& state) {
    World w;
    fillBattle(w);
    GameView view;
    GameView::Options o;
    o.offscreen = true;
    std::string error;
    if (!view.open(o, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        view.draw(w);
        glFinish();
    }
    state.counters["draw_calls"] = double(view.drawCalls());
}
BENCHMARK(BM_DrawBattleFrameGl)->Unit(benchmark::kMillisecond);

// From nothing to the first frame on screen: world, store, scene, window, atlas, font, draw.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessApp app(AppOptions::inMemory());
        app.world().setScreenSize({1280, 720});
        GameView view;
        GameView::Options vo;
        vo.offscreen = true;
        std::string error;
        if (!view.open(vo, error) || !app.start("TestScene")) {
            state.SkipWithError("cannot start the test scene");
            return;
        }
        app.step(1.f / 60);
        view.draw(app.world());
        glFinish();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

}  // namespace

BENCHMARK_MAIN();
