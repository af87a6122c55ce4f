/*
 * Looks up what to draw for a text, first as it stands and then as a pattern with its whole
 * numbers cut out. add() fills one table per language; shown() reads it and, on a pattern match,
 * writes the numbers back into the translation in the caller's scratch. A text without a match
 * comes back unchanged.
 */
#include "engine/core/translations.h"

namespace engine {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

size_t Translations::countNumbers(std::string_view text) {
    size_t n = 0;
    for (size_t at = text.find(kNumber); at != std::string_view::npos; at = text.find(kNumber, at + kNumber.size()))
        ++n;
    return n;
}

bool Translations::add(std::string_view language, std::string_view source, std::string_view translated) {
    // shown() takes one number from the drawn text for each "{n}" of the translation, so the
    // counts have to agree.
    if (countNumbers(source) != countNumbers(translated)) return false;
    auto lang = languages_.find(language);
    if (lang == languages_.end()) lang = languages_.emplace(std::string(language), TextMap<std::string>{}).first;
    lang->second.insert_or_assign(std::string(source), std::string(translated));
    return true;
}

const std::string* Translations::find(std::string_view language, std::string_view source) const {
    auto lang = languages_.find(language);
    if (lang == languages_.end()) return nullptr;
    auto it = lang->second.find(source);
    return it == lang->second.end() ? nullptr : &it->second;
}

size_t Translations::size(std::string_view language) const {
    auto lang = languages_.find(language);
    return lang == languages_.end() ? 0 : lang->second.size();
}

bool Translations::patternOf(std::string_view text, std::string& pattern, std::vector<std::string_view>& numbers) {
    pattern.clear();
    numbers.clear();
    for (size_t i = 0; i < text.size();) {
        // A minus counts as a sign only at the start or after a space: "at -5" holds -5, but "3-5"
        // holds 3 and 5.
        bool sign = text[i] == '-' && i + 1 < text.size() && isDigit(text[i + 1]) && (i == 0 || text[i - 1] == ' ');
        if (sign || isDigit(text[i])) {
            size_t start = i;
            i += sign ? 2 : 1;
            while (i < text.size() && isDigit(text[i])) ++i;
            numbers.push_back(text.substr(start, i - start));
            pattern += kNumber;
        } else {
            pattern += text[i++];
        }
    }
    return !numbers.empty();
}

std::string_view Translations::shown(std::string_view language, std::string_view text, std::string& scratch) const {
    auto lang = languages_.find(language);
    if (lang == languages_.end() || text.empty()) return text;
    const TextMap<std::string>& table = lang->second;
    // An entry for the exact text wins over its pattern, so one number can have its own wording.
    if (auto it = table.find(text); it != table.end()) return it->second;
    if (!patternOf(text, pattern_, numbers_)) return text;
    // A number alone (a price, a counter) has nothing to translate.
    if (pattern_ == kNumber) return text;
    auto it = table.find(pattern_);
    if (it == table.end()) return text;
    // numbers_ holds views into text, so text must not lie in scratch.
    scratch.clear();
    const std::string& tr = it->second;
    // Numbers go in by source order: "Wave 3 of 10" with the translation "{n}/{n}" gives "3/10".
    size_t next = 0, from = 0;
    for (size_t at = tr.find(kNumber); at != std::string::npos; at = tr.find(kNumber, from)) {
        scratch.append(tr, from, at - from);
        scratch += numbers_[next++];
        from = at + kNumber.size();
    }
    scratch.append(tr, from, std::string::npos);
    return scratch;
}

}  // namespace engine
