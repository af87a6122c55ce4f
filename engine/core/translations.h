// The game's texts in other languages than English: a table from an English text to its
// translation, per language. What is drawn is looked up here, so the game's own state (a text
// component's text, what a component compares or reads back) stays the same in every language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text_map.h"

namespace engine {

class Translations {
public:
    // In a source text and its translation "{n}" stands for a whole number ("Reward in {n}"):
    // a run of digits in a drawn text, with a minus sign before it if there is one.
    static constexpr std::string_view kNumber = "{n}";

    // Adds or replaces one translation; false (and nothing added) when the two do not have the
    // same count of "{n}".
    bool add(std::string_view language, std::string_view source, std::string_view translated);
    void clear() { languages_.clear(); }

    // The translation of an exact source text, or none.
    const std::string* find(std::string_view language, std::string_view source) const;
    // What to draw for a text in a language: its translation, the translation of its pattern
    // with its numbers put back in, or the text itself (English, numbers, untranslated texts).
    // The result points into the text, the table or scratch.
    std::string_view shown(std::string_view language, std::string_view text, std::string& scratch) const;

    // The pattern of a text: each whole number replaced by "{n}", the numbers in order in
    // numbers. False when the text holds no number.
    static bool patternOf(std::string_view text, std::string& pattern, std::vector<std::string_view>& numbers);
    static size_t countNumbers(std::string_view text);

    size_t size(std::string_view language) const;

private:
    TextMap<TextMap<std::string>> languages_;
    mutable std::vector<std::string_view> numbers_;
    mutable std::string pattern_;
};

}  // namespace engine
