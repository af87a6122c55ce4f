/*
 * Turns the translations JSON into a Translations table. loadTranslations finds and reads the
 * file, then hands its text to parseTranslations, which checks it and fills the table. Both return
 * nothing on success or a message on failure, and clear out first, so a failed load leaves it
 * empty.
 */
#include "engine/assets/translations_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {
bool isComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}
}  // namespace

std::optional<std::string> parseTranslations(const std::string& text, const std::string& file, Translations& out) {
    out.clear();
    // With exceptions off, a syntax error comes back as a discarded value, reported below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return file + ": not a JSON object";
    auto langs = j.find("languages");
    if (langs == j.end() || !langs->is_object()) return file + ": \"languages\" must be an object";
    // Entries gather in a local table, so an error halfway through leaves out empty instead of
    // half filled.
    Translations table;
    for (auto& [language, texts] : langs->items()) {
        if (isComment(language)) continue;
        std::string where = file + ": languages." + language;
        if (!texts.is_object()) return where + " must be an object of texts";
        for (auto& [source, translated] : texts.items()) {
            if (isComment(source)) continue;
            if (!translated.is_string() || translated.get_ref<const std::string&>().empty())
                return where + ".\"" + source + "\" must be a text";
            if (!table.add(language, source, translated.get<std::string>()))
                return where + ".\"" + source + "\": the translation must hold {n} as often as the text";
        }
    }
    if (auto same = j.find("same in every language"); same != j.end() && !same->is_object())
        return file + ": \"same in every language\" must be an object";
    out = std::move(table);
    return std::nullopt;
}

std::optional<std::string> loadTranslations(const AssetPaths& paths, Translations& out) {
    out.clear();
    auto path = paths.resolve(kTranslationsFile);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Reading through rdbuf() leaves the state of in alone, so this catches a failed open; an
    // empty file goes on and fails as JSON.
    if (!in) return path->string() + ": cannot be read";
    return parseTranslations(ss.str(), path->string(), out);
}

}  // namespace engine
