// A small plotter of our own for the balance report: lines over levels in panels that share
// their x axis, and bars, drawn into an engine image with the game's own baked font.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/report/balance.h"
#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/image.h"

namespace balance {

// Draws into an image: filled rectangles, lines of a width, and text, blended over what is there.
class Canvas {
public:
    Canvas(int width, int height, engine::Color background);
    void fill(float x0, float y0, float x1, float y1, engine::Color c);
    void line(float x0, float y0, float x1, float y1, float width, engine::Color c);
    // Text with its left (align 0), centre (1) or right (2) at x and its middle at y; size is the
    // line height in pixels. Returns its width in pixels.
    float text(const engine::Font& font, const std::string& s, float x, float y, float size, engine::Color c,
               int align = 0);
    const engine::Image& image() const { return image_; }

private:
    void blend(int x, int y, engine::Color c, float coverage);
    engine::Image image_;
};

// The report's chart: per level, the time to clear, the hero's deaths, the gold earned and
// spent, and the share of battles still going for each choice of allies; per ally kind, the
// shots, hits and kills per 100 gold. False with the reason in error.
bool writeChart(const Report& report, const std::string& subtitle, const engine::Font& font,
                const std::filesystem::path& file, std::string& error);

}  // namespace balance
