/*
 * Looks an asset up in an ordered list of root folders, where a folder from the environment, if
 * set and not empty, comes before the two compiled-in ones.
 */
#include "engine/core/asset_paths.h"

#include <cstdlib>

#ifndef ARROWSTAND_SOURCE_ASSETS
#define ARROWSTAND_SOURCE_ASSETS "assets"
#endif
#ifndef ARROWSTAND_GENERATED_ASSETS
#define ARROWSTAND_GENERATED_ASSETS "assets-generated"
#endif

namespace engine {

namespace fs = std::filesystem;

std::optional<fs::path> AssetPaths::resolve(const std::string& relative) const {
    for (const auto& root : roots_) {
        fs::path p = root / relative;
        // With an error code, a failed check gives false instead of throwing, so the search goes
        // on.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

AssetPaths AssetPaths::standard() {
    AssetPaths p;
    if (const char* env = std::getenv("ARROWSTAND_ASSETS"); env && *env) p.addRoot(env);
    p.addRoot(ARROWSTAND_SOURCE_ASSETS);
    p.addRoot(ARROWSTAND_GENERATED_ASSETS);
    return p;
}

}  // namespace engine
