// Any text given to the scene and prefab reader gives a result or one message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Prefabs that a text names are looked up among the game's real ones.
    static engine::SceneLoader loader(engine::AssetPaths({ARROWSTAND_SOURCE_ASSETS}));
    static const bool quiet = (engine::setLogSink([](engine::LogLevel, std::string_view) {}), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool prefab : {false, true}) {
        auto err = loader.check(text, prefab ? "prefabs/fuzz/input.json" : "scenes/fuzz_input.json", prefab);
        if (err && err->empty()) __builtin_trap();  // a failure always says what is wrong
    }
    return 0;
}
