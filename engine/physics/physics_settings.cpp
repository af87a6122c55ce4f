// The project's physics settings: which layers touch.
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Checks the whole text before it changes the matrix, so a failure is logged and leaves every
// layer pair as it was.
bool loadLayerMatrix(const std::string& text, const std::string& fileName) {
    using nlohmann::json;
    auto fail = [&](const std::string& why) {
        logError(fileName + ": " + why);
        return false;
    };
    // With exceptions off, malformed text comes back as a discarded value; the last argument lets
    // the file hold comments.
    json doc = json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    const json* layers = doc.contains("layers") ? &doc["layers"] : nullptr;
    if (!layers || !layers->is_object()) return fail("\"layers\" must map layer names to numbers 0 to 31");
    std::map<std::string, int> byName;
    uint32_t named = 0;
    for (auto it = layers->begin(); it != layers->end(); ++it) {
        // A key that starts with // is a note, and its value may be of any type.
        if (it.key().rfind("//", 0) == 0) continue;
        if (!it.value().is_number_integer()) return fail("layers." + it.key() + ": expected a number 0 to 31");
        int n = it.value().get<int>();
        // The range must hold before the shifts below: shifting a 32-bit value by 32 or more, or
        // by a negative count, is undefined.
        if (n < 0 || n >= kLayerCount) return fail("layers." + it.key() + ": expected a number 0 to 31");
        if (named & (1u << n)) return fail("layers." + it.key() + ": layer " + std::to_string(n) + " is named twice");
        named |= 1u << n;
        byName[it.key()] = n;
    }
    const json* touch = doc.contains("touch") ? &doc["touch"] : nullptr;
    if (!touch || !touch->is_array()) return fail("\"touch\" must be a list of [layer, layer] pairs");
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < touch->size(); ++i) {
        const json& p = (*touch)[i];
        std::string where = "touch[" + std::to_string(i) + "]";
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            return fail(where + ": expected two layer names");
        auto a = byName.find(p[0].get<std::string>()), b = byName.find(p[1].get<std::string>());
        if (a == byName.end()) return fail(where + ": unknown layer \"" + p[0].get<std::string>() + "\"");
        if (b == byName.end()) return fail(where + ": unknown layer \"" + p[1].get<std::string>() + "\"");
        pairs.emplace_back(a->second, b->second);
    }
    // Among the named layers only the listed pairs touch; unnamed layers keep touching everything.
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b)
            if ((named & (1u << a)) && (named & (1u << b))) physics::setLayersCollide(a, b, false);
    // Runs after the clearing, which also parts each named layer from itself. With layers 0 and 1
    // named and only their pair listed, 0-0, 0-1 and 1-1 are cleared and 0-1 is set again; 0-0
    // needs a pair of its own.
    for (auto [a, b] : pairs) physics::setLayersCollide(a, b, true);
    return true;
}

// Resets first, so a missing file, which counts as success, or a rejected one leaves all layers
// touching. The matrix is per thread: call this on the thread that steps the world.
bool loadPhysicsSettings(const AssetPaths& paths) {
    physics::resetLayerMatrix();
    auto file = paths.resolve("settings/physics.json");
    if (!file) return true;
    std::ifstream in(*file);
    std::stringstream ss;
    ss << in.rdbuf();
    // A failed open ends here; an empty file goes on and is rejected by the parser.
    if (!in && !in.eof()) {
        logError(file->string() + ": cannot be read");
        return false;
    }
    return loadLayerMatrix(ss.str(), file->string());
}

// The world gets its physics even when the settings fail; the result reports only on the settings.
bool setUpPhysics(World& world, PhysicsWorld& physics, const AssetPaths& paths) {
    bool ok = loadPhysicsSettings(paths);
    world.setPhysics(&physics);
    return ok;
}

}  // namespace engine
