// The headless runner: plays the game without a window with a fixed frame time.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "app/run/headless_run.h"
#include "app/run/session_replay.h"
#include "app/version/build_id.h"
#include "bot/screen_states.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/input/device_language.h"
#include "engine/replay/session_recorder.h"
#ifdef ARROWSTAND_HAS_DESKTOP
#include "engine/platform/desktop/desktop_app.h"
#endif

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

// One line of memory and live objects: the total and the most numerous kinds, and with the bot
// the highest level it has seen and the allies it has hired so far (a battle settles once they
// are all there).
void reportLive(engine::World& w, const Bot* bot) {
    double now, peak;
    memoryMb(now, peak);
    std::map<std::string, int> kinds;
    for (engine::ObjectRef r : w.roots()) countKinds(r, kinds);
    std::vector<std::pair<int, std::string>> top;
    for (auto& [k, n] : kinds) top.push_back({n, k});
    std::sort(top.rbegin(), top.rend());
    std::printf("live: game %.0f s, rss %.1f MB, peak %.1f MB, objects %zu", w.scaledTime(), now, peak,
                w.objectCount());
    if (bot) std::printf(", level %d, hires %d", bot->summary().level, bot->summary().hires);
    std::printf(":");
    for (size_t i = 0; i < top.size() && i < 12; ++i) std::printf(" %s=%d", top[i].second.c_str(), top[i].first);
    std::printf("\n");
    std::fflush(stdout);
}

// Where the replay draws its screenshot: after the first frame from `frame` on that is ready to be
// drawn (-1: after the last frame played).
struct ReplayShot {
    std::string file;
    int64_t frame = -1;
    bool taken = false;
};

bool shoot(engine::World& world, ReplayShot& shot, uint64_t frame) {
#ifdef ARROWSTAND_HAS_DESKTOP
    std::string err;
    if (!engine::takeScreenshot(world, shot.file, err)) {
        std::fprintf(stderr, "error: screenshot: %s\n", err.c_str());
        return false;
    }
    std::printf("screenshot: %s (frame %llu)\n", shot.file.c_str(), static_cast<unsigned long long>(frame));
#else
    (void)world;
    (void)frame;
#endif
    shot.taken = true;
    return true;
}

// Where a replay stops before the recording's end: after a frame (--until 5400), or as the
// runner's --until and --until-gone do, once an object shows up or is gone.
struct ReplayStop {
    std::string until, untilGone;
    int64_t untilFrames = 5;
};

// Plays a recorded session headless and says whether it stayed in step: 0 in step, 1 when it
// drifted (or a screenshot failed), 2 when the file cannot be replayed.
int replay(const std::string& file, const ReplayStop& stop, ReplayShot shot) {
    engine::SessionRecording recording;
    std::string error;
    if (!engine::readSessionFile(file, recording, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    std::printf("replay: %s: %s\n", file.c_str(), describeRecording(recording).c_str());
    for (const std::string& caveat : replayCaveats(recording, buildIdentity(), engine::thisToolchain()))
        std::printf("replay: %s\n", caveat.c_str());
    std::fflush(stdout);
    SessionReplay session(recording);
    const bool atFrame = !stop.until.empty() && stop.until.find_first_not_of("0123456789") == std::string::npos &&
                         stop.until.size() < 16;
    if (atFrame) session.setUntil(std::stoll(stop.until));
    const std::string untilObject = atFrame ? std::string() : stop.until;
    int64_t untilLeft = -1;
    engine::World& world = session.world();
    if (!session.start()) return 2;
    std::printf("scene: %s\n", world.sceneName().c_str());
    uint64_t loads = world.sceneLoads();
    bool ok = true;
    while (session.step()) {
        if (world.sceneLoads() != loads) {
            loads = world.sceneLoads();
            std::printf("scene: %s (frame %llu)\n", world.sceneName().c_str(),
                        static_cast<unsigned long long>(session.frames()));
        }
        if (!shot.file.empty() && !shot.taken && shot.frame >= 0 && int64_t(session.frames()) >= shot.frame &&
            world.readyToDraw())
            ok = shoot(world, shot, session.frames()) && ok;
        if (untilLeft < 0 && ((!untilObject.empty() && world.find(untilObject)) ||
                              (!stop.untilGone.empty() && !world.find(stop.untilGone))))
            untilLeft = stop.untilFrames;
        if (untilLeft >= 0 && untilLeft-- == 0) break;
    }
    const engine::SessionPlayer& p = session.player();
    if (!shot.file.empty() && !shot.taken) {
        if (shot.frame >= 0 && int64_t(session.frames()) < shot.frame)
            std::printf("replay: no screenshot at frame %lld: the replay ended at frame %llu; drawing that\n",
                        static_cast<long long>(shot.frame), static_cast<unsigned long long>(session.frames()));
        ok = shoot(world, shot, session.frames()) && ok;
    }
    const auto frames = static_cast<unsigned long long>(session.frames());
    const auto loadsShown = static_cast<unsigned long long>(session.sceneLoads());
    if (p.drifted()) {
        std::printf(
            "replay: drifted at frame %llu: the world's hash there is %s, the recording's %s (in step up to "
            "frame %llu)\n",
            static_cast<unsigned long long>(p.driftFrame()), hashText(p.actualHash()).c_str(),
            hashText(p.expectedHash()).c_str(), static_cast<unsigned long long>(p.lastInStep()));
        return 1;
    }
    std::printf("hash: %s\n", hashText(session.sessionHash()).c_str());
    if (!session.complete()) {
        std::printf("replay: in step up to frame %llu of %zu, %llu scene loads\n", frames, recording.frames.size(),
                    loadsShown);
    } else if (!session.endInStep()) {
        std::printf(
            "replay: drifted in the last frames: the session's hash is %s, the recording's %s (%llu frames "
            "and %llu scene loads; the recording's %llu and %llu)\n",
            hashText(session.sessionHash()).c_str(), hashText(recording.endHash).c_str(), frames, loadsShown,
            static_cast<unsigned long long>(recording.endFrames),
            static_cast<unsigned long long>(recording.endSceneLoads));
        return 1;
    } else {
        std::printf("replay: in step, %llu frames, %llu scene loads\n", frames, loadsShown);
    }
    return ok ? 0 : 1;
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
    std::string state;
    std::string stateNames;
    for (const std::string& n : screenStates()) stateNames += (stateNames.empty() ? "" : ", ") + n;
    cli.add_option("--state", state, "play into a named screen first (" + stateNames + "), then run --frames more");
    bool listStates = false;
    cli.add_flag("--list-states", listStates, "print the names of the --state screens, one a line, and stop");
    std::string until;
    int64_t untilFrames = 5;
    cli.add_option("--until", until,
                   "stop once an active object of this name has shown up (with --screenshot: a state to draw)");
    std::string untilGone;
    cli.add_option("--until-gone", untilGone, "stop once no active object of this name is left (like --until)");
    cli.add_option("--until-frames", untilFrames, "with --until: frames to run on after the object showed up")
        ->check(CLI::Range(int64_t(0), int64_t(1) << 40));
    bool noStartVideo = false;
    cli.add_flag("--bot-no-start-video", noStartVideo, "with --bot: skip the menu's start-coins video");
    std::string record, replayFile;
    cli.add_option("--record", record, "record the session into this file (arrowstand-runner --replay plays it)");
    uint64_t jitter = 0;
    cli.add_option("--jitter", jitter,
                   "vary the real frame times around --dt like a real display, from this seed (now and then a "
                   "stall longer than the frame time's cap)");
    int64_t screenshotFrame = -1;
    auto* replayOpt = cli.add_option("--replay", replayFile,
                                     "play a recorded session (a file from the game's data folder); --until then "
                                     "also takes a frame number");
    cli.add_option("--screenshot-frame", screenshotFrame,
                   "with --replay and --screenshot: draw the first frame from this one on that shows a started scene")
        ->needs(replayOpt);
    bool hash = false;
    cli.add_flag("--hash", hash,
                 "print the run's hash at the end (the world's state every 60 frames and at the end, and the "
                 "usage-statistics events, which the run then keeps in memory)");
    CLI11_PARSE(cli, argc, argv);
    if (listStates) {
        for (const std::string& n : screenStates()) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (!replayFile.empty()) {
        // The recording brings its own seed, store, screen, frame times and input.
        for (const char* other : {"--scene", "--dt", "--seed", "--frames", "--seconds", "--data-dir", "--memory-store",
                                  "--input", "--width", "--height", "--pixel-ratio", "--bot", "--levels",
                                  "--battle-seconds", "--record", "--jitter", "--hash", "--state"})
            if (cli.count(other) > 0) {
                std::fprintf(stderr, "error: --replay plays what the recording holds: %s does not go with it\n", other);
                return 2;
            }
        engine::setLogVerbose(verbose);
#ifndef ARROWSTAND_HAS_DESKTOP
        if (!screenshot.empty()) {
            std::fprintf(stderr, "error: this runner was built without SDL2 and GLESv2 and cannot draw screenshots\n");
            return 3;
        }
#endif
        return replay(replayFile, ReplayStop{until, untilGone, untilFrames}, ReplayShot{screenshot, screenshotFrame});
    }
    botOptions.seed = seed;
    botOptions.watchStartVideo = !noStartVideo;

    engine::setLogVerbose(verbose);
    HeadlessRunOptions run;
    if (!dataDir.empty()) run.app.dataDir = dataDir;
    run.app.memoryStore = memory;
    run.app.seed = seed;
    run.scene = scene;
    run.screen = {float(width), float(height)};
    run.pixelRatio = pixelRatio;
    run.dt = float(dt);
    run.frames = frames;
    run.seconds = seconds;
    run.levels = levels;
    run.battleSeconds = battleSeconds;
    run.hash = hash;
    run.jitterSeed = jitter;
    if (!record.empty()) {
        engine::RecordOptions ro;
        ro.file = record;
        ro.build = buildIdentity();
        ro.platform = "headless";
        ro.policy.fileBytes = engine::kMaxSessionFileBytes;  // asked for by hand: no cap but the reader's
        run.app.record = ro;
    }
    if (bot) run.bot = botOptions;
#ifndef ARROWSTAND_HAS_DESKTOP
    if (!screenshot.empty()) {
        std::fprintf(stderr, "error: this runner was built without SDL2 and GLESv2 and cannot draw screenshots\n");
        return 3;
    }
#endif

    if (!script.empty()) {
        // A script is a regular file of lines: a device or a pipe is refused, not read without end.
        constexpr size_t kMaxScript = size_t(64) << 20;
        engine::FileRead in = engine::readRegularFile(script, kMaxScript);
        if (in.result != engine::FileRead::Read) {
            std::fprintf(stderr, "error: cannot read input script %s (%s)\n", script.c_str(),
                         in.result == engine::FileRead::Missing ? "no such file" : in.error.c_str());
            return 2;
        }
        std::string err;
        run.script = engine::parseInputScript(in.bytes, err);
        if (!err.empty()) {
            std::fprintf(stderr, "error: %s: %s\n", script.c_str(), err.c_str());
            return 2;
        }
    }
    if (run.frames < 0 && run.seconds < 0 && run.levels < 0 && run.battleSeconds < 0 && until.empty() &&
        untilGone.empty())
        run.frames = state.empty() ? 600 : 0;
    HeadlessRun session(std::move(run));
    engine::World& world = session.world();
    // The language follows the locale, as in the desktop game (LANG=ru_RU.UTF-8 for Russian).
    world.setSystemLanguage(engine::systemLanguageFromEnvironment());
    engine::logInfo("language: " + world.systemLanguage());
    int64_t untilLeft = -1;  // frames still to run once the --until object showed up
    double nextReport = reportEvery;
    auto wall0 = std::chrono::steady_clock::now();
    // A scene or service that cannot be made has been reported once; the run ends there, as it
    // does at a later scene that cannot be loaded (the session stops at the fault).
    bool started = true;
    if (!state.empty()) {
        std::string error;
        if (!session.startInState(state, error)) {
            std::fprintf(stderr, "error: state %s: %s\n", state.c_str(), error.c_str());
            return 1;
        }
    } else {
        started = session.start();
    }
    // Every load that takes effect is printed, also a scene loaded again.
    if (started) std::printf("scene: %s\n", world.sceneName().c_str());
    std::fflush(stdout);
    size_t loadsShown = 0;
    while (started && session.step()) {
        // A load is printed before the frame's report, which already sees the new scene.
        for (; loadsShown < session.sceneLoads().size(); ++loadsShown) {
            const HeadlessRun::SceneLoad& load = session.sceneLoads()[loadsShown];
            std::printf("scene: %s (frame %lld)\n", load.scene.c_str(), static_cast<long long>(load.frame));
            // What is alive right after a load: the new scene and what survives loads. The same
            // scene loaded again must start with the same count.
            if (reportEvery > 0)
                std::printf("live at load: %s, objects %zu\n", load.scene.c_str(), world.objectCount());
            std::fflush(stdout);
        }
        if (reportEvery > 0 && world.scaledTime() >= nextReport) {
            reportLive(world, session.bot());
            nextReport = world.scaledTime() + reportEvery;
        }
        if (untilLeft < 0 && ((!until.empty() && world.find(until)) || (!untilGone.empty() && !world.find(untilGone))))
            untilLeft = untilFrames;
        if (untilLeft >= 0 && untilLeft-- == 0) break;
    }
    const std::string fault = session.app().fault();
#ifdef ARROWSTAND_HAS_DESKTOP
    if (!screenshot.empty()) {
        // A scene loaded by the last frame is drawn once its components have started, a frame on.
        if (fault.empty() && !world.readyToDraw()) session.playFrame();
        // A run that could not go on shows what the game would show: why.
        std::string err;
        if (!(fault.empty() ? engine::takeScreenshot(world, screenshot, err)
                            : engine::takeFaultScreenshot(world, fault, screenshot, err))) {
            std::fprintf(stderr, "error: screenshot: %s\n", err.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", screenshot.c_str());
    }
#endif
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // Progress that could not be written has been said; the run does not end as a success.
    const bool kept = session.finish();
    std::printf("ran %lld frames, %.2f s of game time\n", static_cast<long long>(session.frames()), world.scaledTime());
    if (session.bot()) {
        double now, peak;
        memoryMb(now, peak);
        std::printf("%s\n", session.bot()->summaryText().c_str());
        std::printf("bot speed: %.1f s of game time in %.2f s of wall time: %.0fx real time; peak rss %.1f MB\n",
                    world.scaledTime(), wall, wall > 0 ? world.realTime() / wall : 0.0, peak);
    }
    if (hash) std::printf("hash: %s\n", hashText(session.hash()).c_str());
    if (engine::SessionRecorder* r = session.app().recorder())
        std::printf("recorded: %s (%llu frames%s%s)\n", r->file().string().c_str(),
                    static_cast<unsigned long long>(r->frames()),
                    r->stopped().empty() ? "" : "; it stopped: ", r->stopped().c_str());
    return fault.empty() && kept ? 0 : 1;
}
