// arrowstand-shots: screenshots of the battle as a player sees it, at the phone shapes and zoom
// steps, for looking over the field by eye. Scenes: "early" (the first enemies of level 1 walking
// in), "allies" (one hunter, one guard and one cannon hired, shooting), "crowd" (three of each)
// and "late" (the bot plays a battle from level 1 until --late-level shows, then every zoom step
// is shot). The language follows the locale, as in the game.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "engine/input/device_language.h"
#include "engine/platform/desktop/desktop_app.h"
#include "engine/platform/headless/headless_app.h"
#include "scene/run_services.h"

namespace {

struct Shape {
    int width, height;
};

constexpr float kFrame = 1.f / 60;

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream ss(list);
    for (std::string item; std::getline(ss, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

bool parseShape(const std::string& text, Shape& s) {
    return std::sscanf(text.c_str(), "%dx%d", &s.width, &s.height) == 2 && s.width >= 16 && s.height >= 16;
}

struct Run {
    engine::HeadlessApp app{engine::AppOptions::inMemory(1)};
    engine::World& w = app.world();

    Run(Shape shape, int zoom) {
        w.setScreenSize({float(shape.width), float(shape.height)});
        w.setSystemLanguage(engine::systemLanguageFromEnvironment());
        app.store().set("zoom", zoom);
    }
    bool start() {
        if (!app.start("Battle")) return false;
        return makeRunServices(w, app.loader());
    }
    void play(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) app.step(kFrame);
    }
    // What a tap on a HUD button does, with the gold to pay for it.
    void hire(const char* button, int times) {
        engine::ObjectRef hub = w.find("_GameSystem");
        hub.broadcast("ReceiveGold", int32_t(1000 * times));
        for (int i = 0; i < times; ++i) hub.broadcast("ButtonPress", w.find(button));
    }
};

bool shoot(engine::World& w, const std::filesystem::path& file) {
    std::string err;
    if (!engine::takeScreenshot(w, file, err)) {
        std::fprintf(stderr, "error: %s: %s\n", file.string().c_str(), err.c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
}

std::string shapeName(Shape s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Arrowstand battle screenshots"};
    std::string out = "build/shots/field";
    std::string shapes = "1024x768,1280x720,1600x720,2340x1080,2520x1080";
    std::string zooms = "1,2,3";
    std::string scenes = "early,allies,crowd,late";
    int lateLevel = 20;
    cli.add_option("--out", out, "folder for the PNG files");
    cli.add_option("--shapes", shapes, "screen sizes, WIDTHxHEIGHT, comma-separated");
    cli.add_option("--zooms", zooms, "stored zoom steps (1 closest, 3 widest), comma-separated");
    cli.add_option("--scenes", scenes, "early, allies, crowd, late");
    cli.add_option("--late-level", lateLevel, "the level the late scene plays to");
    CLI11_PARSE(cli, argc, argv);

    std::filesystem::create_directories(out);
    bool ok = true;
    for (const std::string& shapeText : split(shapes)) {
        Shape shape{};
        if (!parseShape(shapeText, shape)) {
            std::fprintf(stderr, "error: bad shape '%s' (WIDTHxHEIGHT)\n", shapeText.c_str());
            return 2;
        }
        for (const std::string& scene : split(scenes)) {
            if (scene == "late") {
                // One bot battle per shape; the zoom steps are shot one after another at its end.
                Run run(shape, 2);
                if (!run.start()) return 1;
                BotOptions options;
                options.seed = 3;
                Bot bot(run.w, options);
                while (bot.summary().level < lateLevel && !bot.finished() && run.w.realTime() < 3600) {
                    bot.beforeFrame();
                    run.app.step(kFrame);
                }
                for (const std::string& z : split(zooms)) {
                    run.app.store().set("zoom", std::stoi(z) == 1 ? 3 : std::stoi(z) - 1);
                    run.w.mainCamera().broadcast("SetZoom");
                    run.app.step(kFrame);
                    ok &=
                        shoot(run.w, std::filesystem::path(out) / ("late-" + shapeName(shape) + "-zoom" + z + ".png"));
                }
                continue;
            }
            for (const std::string& z : split(zooms)) {
                Run run(shape, std::stoi(z));
                if (!run.start()) return 1;
                run.play(0.5f);
                if (scene == "allies") {
                    for (const char* b : {"b_hunter", "b_guard", "b_cannon"}) run.hire(b, 1);
                } else if (scene == "crowd") {
                    for (const char* b : {"b_hunter", "b_guard", "b_cannon"}) run.hire(b, 3);
                } else if (scene != "early") {
                    std::fprintf(stderr, "error: unknown scene '%s'\n", scene.c_str());
                    return 2;
                }
                run.play(scene == "early" ? 7.5f : 11.5f);
                ok &=
                    shoot(run.w, std::filesystem::path(out) / (scene + "-" + shapeName(shape) + "-zoom" + z + ".png"));
            }
        }
    }
    return ok ? 0 : 1;
}
