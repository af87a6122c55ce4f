// The game on a desktop: a window, real time, mouse, keys, touch and gamepads.
#include <CLI/CLI.hpp>

#include "app/version/build_id.h"
#include "engine/core/log.h"
#include "engine/platform/desktop/desktop_app.h"
#include "scene/run_services.h"
#include "scene/scene_names.h"

int main(int argc, char** argv) {
    CLI::App cli{"Arrowstand"};
    engine::DesktopOptions options;
    // Set before parsing, so that --scene can replace it and the boot scene remains when the
    // option is absent.
    options.scene = kSceneBoot;
    std::string dataDir;
    bool memory = false, verbose = false;
    cli.add_option("--scene", options.scene, "scene to start in (default: the boot scene)");
    cli.add_option("--data-dir", dataDir, "data directory (default: $ARROWSTAND_DATA_DIR or the user's)");
    cli.add_flag("--fullscreen", options.fullscreen, "start in full screen (F11 toggles)");
    cli.add_option("--width", options.width, "window width in pixels")->check(CLI::Range(160, 16384));
    cli.add_option("--height", options.height, "window height in pixels")->check(CLI::Range(120, 16384));
    cli.add_option("--frames", options.maxFrames, "stop after this many frames");
    cli.add_flag("--memory-store", memory, "keep the store in memory only");
    bool noRecord = false;
    cli.add_flag("--no-record", noRecord,
                 "do not record the session (it is recorded into the data folder otherwise: F9 shows where)");
    cli.add_flag("--verbose", verbose, "print the engine's info lines");
    CLI11_PARSE(cli, argc, argv);

    engine::setLogVerbose(verbose);
    // Copied only when given; an empty string here would otherwise replace whatever default
    // options.app has.
    if (!dataDir.empty()) options.app.dataDir = dataDir;
    options.app.memoryStore = memory;
    // The flag is stated in the negative, so recording is on unless --no-record is given.
    options.record = !noRecord;
    options.build = buildIdentity();
    // A start straight in another scene than the boot scene gets the run's service objects.
    options.started = [](engine::HeadlessApp& core) {
        if (!makeRunServices(core.world(), core.loader())) core.stop(core.loader().lastError());
    };
    // The app takes the options here, so they must all be filled in by now; what run returns
    // becomes the exit code.
    engine::DesktopApp app(options);
    return app.run();
}
