// The game in a browser page: the canvas "#canvas", the assets packed into the page's files.
#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/version/build_id.h"
#include "engine/core/log.h"
#include "engine/platform/web/web_app.h"
#include "engine/platform/web/web_store.h"
#include "scene/run_services.h"
#include "scene/scene_names.h"
#include "services/usage_statistics.h"

// The page's "?scene=NAME", for starting straight in a scene while developing; empty when none.
// clang-format off
EM_JS(char*, arrowstand_scene_param, (), {
    var v = new URLSearchParams(location.search).get("scene") || "";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

namespace {
// Only the game's own scenes may be asked for from the address bar.
std::string startScene() {
    char* raw = arrowstand_scene_param();
    std::string asked = raw ? raw : "";
    std::free(raw);
    for (const char* known : {kSceneBoot, kSceneTutorial, kSceneMainMenu, kSceneBattle})
        if (asked == known) return asked;
    if (!asked.empty()) engine::logError("no scene \"" + asked + "\" to start in; starting as usual");
    return kSceneBoot;
}
}  // namespace

// Where a named object stands, as "x y z" (empty when there is none): for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* arrowstand_object_position(const char* name);

int main() {
    engine::WebOptions options;
    options.scene = startScene();
    options.app.storeBackend = [] { return std::make_unique<engine::LocalStorageStoreBackend>(); };
    options.build = buildIdentity();
    // The app lives as long as the page: the browser calls its frames after main returns.
    auto* app = new engine::WebApp(options);
    // The statistics log goes into the data folder, which the page mirrors into local storage
    // (the folder's files are back once the app exists, so new events append to the old log).
    // The service slot only borrows the instance: the page holds it for as long as it runs.
    static std::shared_ptr<services::UsageStatistics> statistics;
    if (!options.dataFolder.empty()) {
        const std::filesystem::path folder = options.dataFolder;
        statistics = services::makeDefaultUsageStatistics(&folder);
        services::installUsageStatistics(statistics);
    }
    if (!app->start()) {
        // clang-format off
        EM_ASM({
            if (typeof window.onArrowstandFailed === "function") window.onArrowstandFailed();
        });
        // clang-format on
        return 1;
    }
    // A start straight in another scene than the boot scene gets the run's service objects here
    // (none after a scene that failed: its fault is what the page shows).
    if (app->core().fault().empty() && !makeRunServices(app->core().world(), app->core().loader()))
        app->core().stop(app->core().loader().lastError());
    return 0;
}
