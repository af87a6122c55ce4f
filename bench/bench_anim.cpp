// Animation cost: a crowd of running figures (sprite swaps, a bob and a leg swing each),
// stepped as one frame at 60 frames per second, and the on-screen joysticks' frame work with
// two thumbs down.
#include <benchmark/benchmark.h>

#include "engine/anim/animator.h"
#include "engine/controls/joystick.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_components.h"

using namespace engine;

static void BM_RunningFigures(benchmark::State& state) {
    World w;
    std::vector<Animator*> anims;
    for (int i = 0; i < state.range(0); ++i) {
        ObjectRef root = w.create("Character");
        root.setPosition({float(i % 50), 0, 0});
        ObjectRef body = w.create("Body", root);
        body.addComponent<SpriteRenderer>();
        w.create("Head", body).addComponent<SpriteRenderer>();
        w.create("Leg", root).addComponent<SpriteRenderer>();
        auto& a = root.addComponent<Animator>();
        a.controller = "example_walker";
        a.setBool("Run", true);
        anims.push_back(&a);
    }
    w.frame(1.f / 60);
    // Every tenth figure is hit in each frame, so transitions happen as well as cycles.
    size_t next = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < anims.size(); k += 10) anims[(k + next) % anims.size()]->setTrigger("GetHit1");
        ++next;
        w.frame(1.f / 60);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunningFigures)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

static void BM_JoysticksTwoThumbs(benchmark::State& state) {
    World w;
    w.setScreenSize({1280, 720});
    ObjectRef layer = w.create("UI");
    layer.addComponent<ScreenLayer>();
    for (int side = 0; side < 2; ++side) {
        ObjectRef j = w.create(side ? "JoystickRight" : "JoystickLeft", layer);
        auto& r = j.addComponent<UiRect>();
        r.size = {640, 720};
        r.anchoredPosition = {side * 640.f, 0};
        r.pivot = {0, 0};
        auto& js = j.addComponent<Joystick>();
        js.horizontalAxis = side ? "Horizontal2" : "Horizontal";
        js.verticalAxis = side ? "Vertical2" : "";
        js.base = w.create("base", j);
        js.knob = w.create("knob", j);
        js.held = w.create("held", js.knob);
    }
    w.input().touchDown(1, {200, 200});
    w.input().touchDown(2, {1000, 200});
    float t = 0;
    for (auto _ : state) {
        t += 1.f;
        w.input().touchMove(1, {200 + float(int(t) % 200), 200});
        w.input().touchMove(2, {1000, 200 + float(int(t) % 150)});
        w.frame(1.f / 60);
    }
}
BENCHMARK(BM_JoysticksTwoThumbs)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
