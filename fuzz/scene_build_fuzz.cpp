// A scene text that the loader accepts is built into a world of the game (its real prefabs,
// physics and store in memory) and played for a few frames: building and running what was
// accepted never crashes, however odd its values. A text the loader refuses builds nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/headless/headless_app.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    // The input is the scene file "fuzz_input" of a folder of its own, in front of the game's
    // own assets, so that the prefabs and settings it names are the real ones.
    // The folder goes when the fuzzer ends.
    struct Folder {
        fs::path path = fs::temp_directory_path() / ("arrowstand-scene-fuzz-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path / "scenes"); }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    const fs::path& dir = folder.path;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir / "scenes" / "fuzz_input.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    engine::AppOptions options = engine::AppOptions::inMemory();
    options.assets = engine::AssetPaths({dir, ARROWSTAND_SOURCE_ASSETS});
    engine::HeadlessApp app(options);
    app.world().setScreenSize({1280, 720});
    const bool built = app.start("fuzz_input");
    // A refused text leaves the world as it was: empty.
    if (!built && app.world().objectCount() != 0) __builtin_trap();
    if (!built) return 0;
    for (int i = 0; i < 3 && app.fault().empty(); ++i) app.step(1.f / 60);
    return 0;
}
