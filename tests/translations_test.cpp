// The game in two languages: the translations table draws a text in the device's language, with
// its numbers put back in, and every text of the game, in its files and on every screen a player
// meets, has a Russian form or is listed as the same in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bot/screen_states.h"
#include "engine/assets/translations_file.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const fs::path kAssets = ARROWSTAND_SOURCE_ASSETS;

// The game's table and the texts it lists as the same in every language.
struct Table {
    Translations tr;
    std::set<std::string> same;
    Table() {
        std::string text = readFile(kAssets / kTranslationsFile);
        if (auto err = parseTranslations(text, kTranslationsFile, tr)) ADD_FAILURE() << *err;
        nlohmann::json j = nlohmann::json::parse(text);
        for (auto& [k, why] : j["same in every language"].items()) same.insert(k);
    }
    // Why a text of the game may be drawn as it is in Russian; empty when it may not.
    std::string covered(const std::string& text) const {
        if (tr.find("Russian", text)) return "translated";
        std::string pattern;
        std::vector<std::string_view> numbers;
        bool hasNumbers = Translations::patternOf(text, pattern, numbers);
        if (hasNumbers && tr.find("Russian", pattern)) return "translated";
        if (same.count(text) || (hasNumbers && same.count(pattern))) return "same";
        if (hasNumbers && pattern == Translations::kNumber) return "number";
        return "";
    }
};

}  // namespace

TEST(Translations, DrawsTheTranslationWithItsNumbersPutBack) {
    Translations t;
    ASSERT_TRUE(t.add("Russian", "Play", "Играть"));
    ASSERT_TRUE(t.add("Russian", "Reward in {n}", "Награда через {n}"));
    ASSERT_TRUE(t.add("Russian", "{n} of {n} owned", "{n} из {n} куплено"));
    ASSERT_TRUE(t.add("Russian", "+300 gold", "+300 золота"));
    EXPECT_FALSE(t.add("Russian", "Reward in {n}", "Награда"));  // a number would be lost
    EXPECT_FALSE(t.add("Russian", "Wait", "Жди {n}"));
    std::string scratch;
    struct Case {
        const char* language;
        const char* text;
        const char* shown;
    } cases[] = {
        {"Russian", "Play", "Играть"},
        {"Russian", "Reward in 5", "Награда через 5"},
        {"Russian", "Reward in 12", "Награда через 12"},
        {"Russian", "3 of 10 owned", "3 из 10 куплено"},
        {"Russian", "+300 gold", "+300 золота"},  // the exact text first
        {"Russian", "+200 gold", "+200 gold"},    // no pattern for it
        {"Russian", "-40", "-40"},                // a number alone
        {"Russian", "Reward in", "Reward in"},    // not the pattern: no number
        {"Russian", "HUMAN LEVEL 1", "HUMAN LEVEL 1"},
        {"English", "Play", "Play"},
        {"German", "Reward in 5", "Reward in 5"},
        {"Russian", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(t.shown(c.language, c.text, scratch), c.shown) << c.text;
    EXPECT_EQ(t.find("Russian", "Reward in {n}") ? *t.find("Russian", "Reward in {n}") : "", "Награда через {n}");
    EXPECT_EQ(t.find("Russian", "Reward in 5"), nullptr);
}

TEST(Translations, ABadTableIsNamedAndLeavesNothingHalfRead) {
    Translations t;
    t.add("Russian", "old", "старое");
    struct Case {
        const char* text;
        const char* where;
    } bad[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"languages": {"Russian": {"Play": "Играть", "Shop": 3}}})", "languages.Russian.\"Shop\""},
        {R"({"languages": {"Russian": {"Reward in {n}": "Награда"}}})", "{n}"},
        {R"({"languages": {"Russian": ["Play"]}})", "languages.Russian must be"},
        {R"({"languages": {"Russian": {"Play": ""}}})", "languages.Russian.\"Play\""},
    };
    for (const Case& c : bad) {
        auto err = parseTranslations(c.text, "text/bad.json", t);
        ASSERT_TRUE(err) << c.text;
        EXPECT_NE(err->find("text/bad.json"), std::string::npos) << *err;
        EXPECT_NE(err->find(c.where), std::string::npos) << *err;
        EXPECT_EQ(t.size("Russian"), 0u) << c.text;
    }
    auto ok = parseTranslations(R"({"// about": "x", "languages": {"Russian": {"// part": "", "Play": "Играть"}}})",
                                "text/good.json", t);
    EXPECT_FALSE(ok) << *ok;
    EXPECT_EQ(t.size("Russian"), 1u);
}

TEST(Translations, EveryTextOfTheScenesAndPrefabsHasBothLanguages) {
    Table table;
    std::vector<std::string> missing;
    size_t texts = 0;
    auto check = [&](const std::string& text, const std::string& where) {
        if (text.empty()) return;
        ++texts;
        if (table.covered(text).empty()) missing.push_back(where + ": \"" + text + "\"");
    };
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                              const std::string& where) {
        if (j.is_object()) {
            std::string here =
                j.contains("name") && j["name"].is_string() ? where + "/" + j["name"].get<std::string>() : where;
            if (auto cs = j.find("components"); cs != j.end() && cs->is_array())
                for (const auto& c : *cs) {
                    std::string type = c.value("type", "");
                    if (type == "Text") check(c.value("text", ""), here);
                    if (type == "OnShopItem") check(c.value("names", ""), here + " (shop item)");
                    if (type == "Translate") missing.push_back(here + ": a Translate of its own, outside the table");
                }
            for (const auto& [k, v] : j.items())
                if (k != "components") walk(v, here);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v, where);
        }
    };
    for (const char* dir : {"scenes", "prefabs"})
        for (const auto& e : fs::recursive_directory_iterator(kAssets / dir)) {
            if (e.path().extension() != ".json") continue;
            std::string name = e.path().filename().string();
            // The engine's own test scenes are no part of the game.
            if (name.rfind("TestScene", 0) == 0) continue;
            walk(nlohmann::json::parse(readFile(e.path())), fs::relative(e.path(), kAssets).string());
        }
    EXPECT_GT(texts, 50u);
    for (const std::string& m : missing) ADD_FAILURE() << "no Russian text for " << m;
}

// Every text drawn on every screen a player meets, set by the scenes or by code (the video's
// countdown, the record, the counters, the shop's answers), is drawn in Russian or is one of the
// texts that read the same in every language.
TEST(Translations, EveryScreenIsDrawnInRussian) {
    Table table;
    for (const std::string& state : screenStates()) {
        HeadlessApp app(AppOptions::inMemory());
        app.world().setSystemLanguage("Russian");
        app.world().setScreenSize({1280, 720});
        std::string error;
        ASSERT_TRUE(reachScreenState(
            app.world(), app.loader(), [&] { app.step(1.f / 60); }, state, error))
            << state << ": " << error;
        size_t drawn = 0;
        for (Component* c : app.world().componentsOf<Text>()) {
            auto* t = static_cast<Text*>(c);
            if (!t->object().activeInHierarchy() || t->text.empty() || t->color.a <= 0) continue;
            Vec2 at;
            if (!screenPointOf(app.world(), t->object(), at)) continue;
            ++drawn;
            std::string scratch;
            std::string shown(app.world().shownText(t->text, scratch));
            std::string why = table.covered(t->text);
            EXPECT_FALSE(why.empty()) << state << ": \"" << t->text << "\" on " << t->object().name()
                                      << " has no Russian text";
            if (why == "translated") {
                EXPECT_NE(shown, t->text) << state << ": " << t->text;
            }
        }
        EXPECT_GT(drawn, 0u) << state;
    }
}
