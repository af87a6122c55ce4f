/*
 * Loads a named JSON settings file and picks text values out of it. Nothing is cached: every
 * settingText call reads and parses the file again.
 */
#include "services/settings.h"

#include <fstream>

#include "engine/core/asset_paths.h"
#include "engine/core/log.h"

namespace services {

std::optional<nlohmann::json> readSettings(const std::string& name) {
    auto path = engine::AssetPaths::standard().resolve("settings/" + name + ".json");
    if (!path) return std::nullopt;
    std::ifstream in(*path);
    // The false turns parse exceptions off; a malformed or unreadable file gives a discarded
    // value, tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::logWarning("settings file " + path->string() + " is not a JSON object; using the defaults");
        return std::nullopt;
    }
    return j;
}

std::string settingText(const std::string& file, const std::string& key, const std::string& fallback) {
    auto j = readSettings(file);
    if (!j) return fallback;
    auto it = j->find(key);
    // A value of another type, such as a number, also gives the fallback.
    if (it == j->end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

}  // namespace services
