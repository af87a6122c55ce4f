// What a game shows when it cannot go on (a scene that cannot be loaded): a title and the
// message, wrapped to the screen, on a plain background. It is a world of its own, which the
// platform draws in place of the game's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/font.h"

namespace engine {

class FaultScreen {
public:
    // message: the fault as logged; language: the device's ("Russian" or else English), for
    // the title and the hint; hint: how to leave, or empty.
    FaultScreen(std::string message, const std::string& language, bool hintToQuit);
    ~FaultScreen();
    FaultScreen(const FaultScreen&) = delete;
    FaultScreen& operator=(const FaultScreen&) = delete;

    // The world to draw on a screen of this size in pixels (laid out again when it changes).
    World& world(const Font& font, Vec2 screen);
    // The lines of the message as laid out last, and their line height in pixels.
    const std::vector<std::string>& lines() const { return lines_; }
    float lineHeight() const { return lineHeight_; }

private:
    void layOut(const Font& font);
    std::string message_, title_, hint_;
    std::unique_ptr<World> world_;
    ObjectRef titleText_, messageText_, hintText_;
    Vec2 screen_{-1, -1};
    std::vector<std::string> lines_;
    float lineHeight_ = 0;
};

// Breaks text into lines no wider than maxWidth (in the font's text units, line height 1):
// at spaces, and inside a word that is wider than a whole line.
std::vector<std::string> wrapText(const Font& font, const std::string& text, float maxWidth);

}  // namespace engine
