/*
 * Turns a locale into an English language name. systemLanguageFromEnvironment reads the process's
 * variables, languageOfEnvironment chooses which of them counts, and languageOfLocale looks its
 * language code up in a fixed table.
 */
#include "engine/input/device_language.h"

#include <cctype>
#include <cstdlib>

namespace engine {

std::string languageOfLocale(std::string_view locale) {
    // The language code: letters up to '_', '-', '.', '@'.
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // std::tolower is undefined for negative values other than EOF, which a signed char can
        // hold, hence the cast.
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C.UTF-8" is cut at the dot to "c" and lands here too.
    if (code.empty() || code == "c" || code == "posix") return "English";
    static const std::pair<const char*, const char*> names[] = {
        {"af", "Afrikaans"},  {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
        {"da", "Danish"},     {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
        {"fo", "Faroese"},    {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
        {"el", "Greek"},      {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"},
        {"id", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},
        {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},
        {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},
        {"ru", "Russian"},    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"},  {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
        {"tr", "Turkish"},    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},
        {"kk", "Kazakh"}};
    // Whole codes are compared, so "fil" doesn't match "fi" and gives "Unknown".
    for (auto& [c, name] : names)
        if (code == c) return name;
    return "Unknown";
}

std::string languageOfEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    // A variable set to empty text counts as unset, just as null does.
    auto set = [](const char* s) { return s && *s; };
    std::string_view locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : set(lang) ? lang : "";
    std::string base = languageOfLocale(locale);
    // LANGUAGE is ignored for a plain C locale: LANG=C with LANGUAGE=de stays English.
    bool plainC = locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
    if (!plainC && set(language)) {
        std::string_view list(language);
        std::string_view first = list.substr(0, list.find(':'));
        // "de:fr" gives German; ":fr" has an empty first entry, so the locale's own language
        // stands.
        if (!first.empty()) return languageOfLocale(first);
    }
    return base;
}

std::string systemLanguageFromEnvironment() {
    return languageOfEnvironment(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                 std::getenv("LANG"));
}

}  // namespace engine
