// The headless runner: plays the game without a window with a fixed frame time.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "bot/bot.h"
#include "engine/core/log.h"
#include "engine/platform/headless/headless_app.h"
#ifdef ARROWSTAND_HAS_DESKTOP
#include "engine/platform/desktop/desktop_app.h"
#endif
#include "scene/run_services.h"
#include "scene/scene_names.h"

namespace {

// Resident memory now and at its peak, in MB (0 where /proc is not there).
void memoryMb(double& now, double& peak) {
    now = peak = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024.0;
    }
}

// An object's kind: its name without the copy suffix ("Arrow (copy)" -> "Arrow", "Arrow3" -> "Arrow").
std::string kindOf(const std::string& name) {
    size_t end = std::min(name.find(" ("), name.size());
    while (end > 0 &&
           (std::isdigit(static_cast<unsigned char>(name[end - 1])) || name[end - 1] == ' ' || name[end - 1] == '_'))
        --end;
    return end ? name.substr(0, end) : name;
}

void countKinds(engine::ObjectRef o, std::map<std::string, int>& kinds) {
    ++kinds[kindOf(o.name())];
    for (engine::ObjectRef c : o.children()) countKinds(c, kinds);
}

// One line of memory and live objects: the total and the most numerous kinds.
void reportLive(engine::World& w) {
    double now, peak;
    memoryMb(now, peak);
    std::map<std::string, int> kinds;
    for (engine::ObjectRef r : w.roots()) countKinds(r, kinds);
    std::vector<std::pair<int, std::string>> top;
    for (auto& [k, n] : kinds) top.push_back({n, k});
    std::sort(top.rbegin(), top.rend());
    std::printf("live: game %.0f s, rss %.1f MB, peak %.1f MB, objects %zu:", w.scaledTime(), now, peak,
                w.objectCount());
    for (size_t i = 0; i < top.size() && i < 12; ++i) std::printf(" %s=%d", top[i].second.c_str(), top[i].first);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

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
    float pixelRatio = 1.f;
    cli.add_option("--pixel-ratio", pixelRatio,
                   "device pixels per point, as a phone's browser has (sizes for a finger are in points)")
        ->check(CLI::Range(0.5, 8.0));
    cli.add_flag("--verbose", verbose, "print the engine's info lines");
    bool bot = false;
    int32_t levels = -1;
    double reportEvery = 0;
    cli.add_flag("--bot", bot, "let the bot play (through the game's input) and print its summary at the end");
    cli.add_option("--levels", levels, "with --bot: stop once this level has been reached");
    cli.add_option("--report-every", reportEvery,
                   "print resident memory and live objects by kind every this many seconds of game time");
    double battleSeconds = -1;
    cli.add_option("--battle-seconds", battleSeconds, "with --bot: stop once the battles have run this much game time");
    BotOptions botOptions;
    cli.add_option("--bot-helpers", botOptions.maxHelpers, "with --bot: helpers the bot hires in a battle, at most")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--bot-lapse", botOptions.lapseEvery,
                   "with --bot: about every this many seconds of battle time the bot walks into the enemies (0: never)")
        ->check(CLI::Range(0.0, 1e9));
    bool noStartVideo = false;
    cli.add_flag("--bot-no-start-video", noStartVideo, "with --bot: skip the menu's start-coins video");
    CLI11_PARSE(cli, argc, argv);
    botOptions.seed = seed;
    botOptions.watchStartVideo = !noStartVideo;

    engine::setLogVerbose(verbose);
    engine::AppOptions options;
    if (!dataDir.empty()) options.dataDir = dataDir;
    options.memoryStore = memory;
    options.seed = seed;
    engine::HeadlessApp app(options);
    app.world().setScreenSize({float(width), float(height)});
    app.world().setPixelRatio(pixelRatio);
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
    if (frames < 0 && seconds < 0 && levels < 0 && battleSeconds < 0) frames = 600;
    std::unique_ptr<Bot> player;
    if (bot) player = std::make_unique<Bot>(app.world(), botOptions);
    double nextReport = reportEvery;
    auto wall0 = std::chrono::steady_clock::now();
    if (!app.start(scene)) return 1;
    // A start straight in another scene than the boot scene gets the run's service objects.
    makeRunServices(app.world(), app.loader());
    // Every load that takes effect is printed, also a scene loaded again.
    uint64_t loads = app.world().sceneLoads();
    std::printf("scene: %s\n", app.world().sceneName().c_str());
    std::fflush(stdout);
    int64_t n = 0;
    while ((frames < 0 || n < frames) && (seconds < 0 || app.world().realTime() < seconds)) {
        if (player) {
            player->beforeFrame();
            if (player->finished()) break;
            if (levels >= 0 && player->summary().level >= levels) break;
            if (battleSeconds >= 0 && player->summary().battleSeconds >= battleSeconds) break;
        }
        app.step(float(dt));
        if (reportEvery > 0 && app.world().scaledTime() >= nextReport) {
            reportLive(app.world());
            nextReport = app.world().scaledTime() + reportEvery;
        }
        ++n;
        if (app.world().sceneLoads() != loads) {
            loads = app.world().sceneLoads();
            std::printf("scene: %s (frame %lld)\n", app.world().sceneName().c_str(), static_cast<long long>(n));
            // What is alive right after a load: the new scene and what survives loads. The same
            // scene loaded again must start with the same count.
            if (reportEvery > 0)
                std::printf("live at load: %s, objects %zu\n", app.world().sceneName().c_str(),
                            app.world().objectCount());
            std::fflush(stdout);
        }
    }
#ifdef ARROWSTAND_HAS_DESKTOP
    if (!screenshot.empty()) {
        // A scene loaded by the last frame is drawn once its components have started, a frame on.
        if (!app.world().readyToDraw()) {
            app.step(float(dt));
            ++n;
        }
        std::string err;
        if (!engine::takeScreenshot(app.world(), screenshot, err)) {
            std::fprintf(stderr, "error: screenshot: %s\n", err.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", screenshot.c_str());
    }
#endif
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    app.shutdown();
    std::printf("ran %lld frames, %.2f s of game time\n", static_cast<long long>(n), app.world().scaledTime());
    if (player) {
        double now, peak;
        memoryMb(now, peak);
        std::printf("%s\n", player->summaryText().c_str());
        std::printf("bot speed: %.1f s of game time in %.2f s of wall time: %.0fx real time; peak rss %.1f MB\n",
                    app.world().scaledTime(), wall, wall > 0 ? app.world().realTime() / wall : 0.0, peak);
    }
    return 0;
}
