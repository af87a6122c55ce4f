// The headless runner: plays the game without a window with a fixed frame time.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/headless/headless_app.h"
#ifdef ARROWSTAND_HAS_DESKTOP
#include "engine/platform/desktop/desktop_app.h"
#endif
#include "scene/scene_names.h"

int main(int argc, char** argv) {
    CLI::App cli{"Arrowstand headless runner"};
    std::string scene = kSceneBoot;
    double dt = 1.0 / 60.0;
    uint64_t seed = 1;
    int64_t frames = -1;
    double seconds = -1;
    std::string dataDir, script;
    bool memory = false, verbose = false;
    cli.add_option("--scene", scene, "scene to start in (default: the boot scene)");
    cli.add_option("--dt", dt, "fixed real frame time in seconds")->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--seed", seed, "seed of the random numbers");
    cli.add_option("--frames", frames, "stop after this many frames");
    cli.add_option("--seconds", seconds, "stop after this much real (unscaled) time");
    cli.add_option("--data-dir", dataDir, "data directory (default: $ARROWSTAND_DATA_DIR or the user's)");
    cli.add_flag("--memory-store", memory, "keep the store in memory only");
    cli.add_option("--input", script, "input script file");
    std::string screenshot;
    int width = 1280, height = 720;
    cli.add_option("--screenshot", screenshot, "after the last frame, draw it offscreen into this PNG file");
    cli.add_option("--width", width, "screen width in pixels")->check(CLI::Range(16, 8192));
    cli.add_option("--height", height, "screen height in pixels")->check(CLI::Range(16, 8192));
    cli.add_flag("--verbose", verbose, "print the engine's info lines");
    CLI11_PARSE(cli, argc, argv);

    engine::setLogVerbose(verbose);
    engine::AppOptions options;
    if (!dataDir.empty()) options.dataDir = dataDir;
    options.memoryStore = memory;
    options.seed = seed;
    engine::HeadlessApp app(options);
    app.world().input().setScreenSize({float(width), float(height)});
#ifndef ARROWSTAND_HAS_DESKTOP
    if (!screenshot.empty()) {
        std::fprintf(stderr, "error: this runner was built without SDL2 and GLESv2 and cannot draw screenshots\n");
        return 3;
    }
#endif

    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "error: cannot read input script %s\n", script.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string err;
        auto events = engine::parseInputScript(ss.str(), err);
        if (!err.empty()) {
            std::fprintf(stderr, "error: %s: %s\n", script.c_str(), err.c_str());
            return 2;
        }
        app.setScript(std::move(events));
    }
    if (frames < 0 && seconds < 0) frames = 600;
    if (!app.start(scene)) return 1;
    // Every load that takes effect is printed, also a scene loaded again.
    uint64_t loads = app.world().sceneLoads();
    std::printf("scene: %s\n", app.world().sceneName().c_str());
    std::fflush(stdout);
    int64_t n = 0;
    while ((frames < 0 || n < frames) && (seconds < 0 || app.world().realTime() < seconds)) {
        app.step(float(dt));
        ++n;
        if (app.world().sceneLoads() != loads) {
            loads = app.world().sceneLoads();
            std::printf("scene: %s (frame %lld)\n", app.world().sceneName().c_str(), static_cast<long long>(n));
            std::fflush(stdout);
        }
    }
#ifdef ARROWSTAND_HAS_DESKTOP
    if (!screenshot.empty()) {
        std::string err;
        if (!engine::takeScreenshot(app.world(), screenshot, err)) {
            std::fprintf(stderr, "error: screenshot: %s\n", err.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", screenshot.c_str());
    }
#endif
    app.shutdown();
    std::printf("ran %lld frames, %.2f s of game time\n", static_cast<long long>(n), app.world().scaledTime());
    return 0;
}
