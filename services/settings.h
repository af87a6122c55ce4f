// Settings files shipped with the build (assets/settings/*.json): the service identifiers and
// keys that are configuration, not code.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace services {

// The parsed settings file assets/settings/<name>.json, or nothing when it is missing or bad.
std::optional<nlohmann::json> readSettings(const std::string& name);
// A text value of a settings file, or fallback when the file or the key is missing.
std::string settingText(const std::string& file, const std::string& key, const std::string& fallback = {});

}  // namespace services
