// The translations table, assets/text/translations.json:
//
//   {"languages": {"Russian": {"English text": "translation", "Reward in {n}": "...", ...}, ...},
//    "same in every language": {"text": "why it is not translated", ...}}
//
// Keys starting with "//" are comments. The second part is for the checks that every text of
// the game has a translation; the game itself draws those texts as they stand.
#pragma once

#include <optional>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/translations.h"

namespace engine {

inline constexpr const char* kTranslationsFile = "text/translations.json";

// Reads a table's text into out (cleared first). On bad data nothing is added and the error
// names the file and the place; file is the name used in the message.
std::optional<std::string> parseTranslations(const std::string& text, const std::string& file, Translations& out);

// Reads the table from the asset paths; a missing file is no error (everything is drawn in
// English), a bad one is (and the table stays empty).
std::optional<std::string> loadTranslations(const AssetPaths& paths, Translations& out);

}  // namespace engine
