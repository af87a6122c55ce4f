/*
 * Draws the report as a picture in memory and saves it as PNG. Canvas holds the pixels; fill, line
 * and text each work out how much of a pixel they cover and pass it to blend, the one place that
 * mixes colours and clips at the edges. On top of these, panel draws lines over the levels and
 * bars draws one bar per name, both inside a Box given in pixels with y growing downwards.
 * writeChart turns the report's rows into series and places the panels. Later drawing covers
 * earlier drawing, so grids come before data.
 */
#include "app/report/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace balance {

using engine::Color;

Canvas::Canvas(int width, int height, Color background) {
    image_.width = width;
    image_.height = height;
    image_.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image_.rgba.size(); i += 4) {
        // Adding 0.5 rounds to the nearest step instead of down: 0.5 becomes 128, not 127.
        image_.rgba[i] = uint8_t(background.r * 255.f + 0.5f);
        image_.rgba[i + 1] = uint8_t(background.g * 255.f + 0.5f);
        image_.rgba[i + 2] = uint8_t(background.b * 255.f + 0.5f);
        image_.rgba[i + 3] = 255;
    }
}

// Pixels outside the picture are dropped here, so the shapes above may run over the edge
// unchecked. Black at coverage 0.25 on white gives 255 * 0.75 + 0.5, stored as 191. Alpha is not
// written, so the picture stays opaque.
void Canvas::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || coverage <= 0.f) return;
    const float a = std::min(1.f, coverage) * c.a;
    uint8_t* p = &image_.rgba[(size_t(y) * size_t(image_.width) + size_t(x)) * 4];
    const float rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(float(p[k]) * (1.f - a) + rgb[k] * 255.f * a + 0.5f);
}

// Takes fractional corners: from x 10.25 to 12.5, pixel 10 is covered by 0.75, pixel 11 fully and
// pixel 12 by half. The products of both directions give the corners.
void Canvas::fill(float x0, float y0, float x1, float y1, Color c) {
    for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
        for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x) {
            // Partly covered edge pixels blend by how much of them the rectangle covers.
            const float cx = std::min(x1, float(x + 1)) - std::max(x0, float(x));
            const float cy = std::min(y1, float(y + 1)) - std::max(y0, float(y));
            blend(x, y, c, std::max(0.f, cx) * std::max(0.f, cy));
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Color c) {
    const float r = width * 0.5f;
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    // The box around the segment, widened by half the line's width and one more pixel, so the soft
    // edge is not cut off.
    const int bx0 = int(std::floor(std::min(x0, x1) - r - 1)), bx1 = int(std::ceil(std::max(x0, x1) + r + 1));
    const int by0 = int(std::floor(std::min(y0, y1) - r - 1)), by1 = int(std::ceil(std::max(y0, y1) + r + 1));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            // Coverage from the pixel centre's distance to the segment: a smooth edge a pixel wide.
            const float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // The nearest point on the segment, as a share of its length. The clamp keeps it
            // between the ends, which rounds them off; a segment of no length becomes a dot
            // instead of a division by zero.
            const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
            const float ex = px - t * dx, ey = py - t * dy;
            blend(x, y, c, std::clamp(r + 0.5f - std::sqrt(ex * ex + ey * ey), 0.f, 1.f));
        }
}

// Lays the string out in units of the letter size, scales it to pixels at x, y and returns its
// width in pixels. Without an atlas picture it draws nothing and returns 0.
float Canvas::text(const engine::Font& font, const std::string& s, float x, float y, float size, Color c, int align) {
    std::vector<engine::GlyphQuad> glyphs;
    const engine::Font::Box box = font.layout(s, align, glyphs);
    const engine::Image& atlas = font.image();
    if (atlas.width <= 0) return 0;
    auto alphaAt = [&](float u, float v) {
        // Bilinear, in texels.
        const float fx = u * float(atlas.width) - 0.5f, fy = v * float(atlas.height) - 0.5f;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        const float ax = fx - float(ix), ay = fy - float(iy);
        auto at = [&](int tx, int ty) {
            // At the atlas edge the neighbours would lie outside the array; the edge texel is used
            // again instead.
            tx = std::clamp(tx, 0, atlas.width - 1);
            ty = std::clamp(ty, 0, atlas.height - 1);
            return float(atlas.rgba[(size_t(ty) * size_t(atlas.width) + size_t(tx)) * 4 + 3]) / 255.f;
        };
        return (at(ix, iy) * (1 - ax) + at(ix + 1, iy) * ax) * (1 - ay) +
               (at(ix, iy + 1) * (1 - ax) + at(ix + 1, iy + 1) * ax) * ay;
    };
    constexpr int kSub = 3;  // samples a pixel across and down: the baked letters are larger
    for (const engine::GlyphQuad& g : glyphs) {
        const float qx0 = x + g.x0 * size, qx1 = x + g.x1 * size;
        const float qy0 = y - g.y1 * size, qy1 = y - g.y0 * size;  // the picture's y grows downwards
        // Glyphs without an area have nothing to draw and would divide by zero in the mapping
        // below.
        if (qx1 <= qx0 || qy1 <= qy0) continue;
        for (int py = int(std::floor(qy0)); py < int(std::ceil(qy1)); ++py)
            for (int px = int(std::floor(qx0)); px < int(std::ceil(qx1)); ++px) {
                float sum = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const float fx = float(px) + (float(sx) + 0.5f) / kSub;
                        const float fy = float(py) + (float(sy) + 0.5f) / kSub;
                        // A sample beside the glyph adds nothing but still counts among the nine,
                        // so pixels partly covered by the glyph come out fainter.
                        if (fx < qx0 || fx > qx1 || fy < qy0 || fy > qy1) continue;
                        const float u = g.s0 + (fx - qx0) / (qx1 - qx0) * (g.s1 - g.s0);
                        const float v = g.t0 + (fy - qy0) / (qy1 - qy0) * (g.t1 - g.t0);
                        sum += alphaAt(u, v);
                    }
                blend(px, py, c, sum / float(kSub * kSub));
            }
    }
    return (box.x1 - box.x0) * size;
}

namespace {

const Color kInk{0.13f, 0.15f, 0.18f, 1};
const Color kMuted{0.42f, 0.45f, 0.5f, 1};
const Color kGrid{0.86f, 0.88f, 0.9f, 1};
const Color kPalette[] = {
    {0.12f, 0.47f, 0.71f, 1},  // blue
    {0.89f, 0.47f, 0.09f, 1},  // orange
    {0.17f, 0.63f, 0.17f, 1},  // green
    {0.84f, 0.15f, 0.16f, 1},  // red
    {0.58f, 0.40f, 0.74f, 1},  // purple
    {0.55f, 0.34f, 0.29f, 1},  // brown
};
// Marks a level without a figure, so that lines break there instead of dropping to 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One colour for each choice of allies and for each ally kind, the same in every panel.
Color colourOf(const std::string& name) {
    if (name == "all") return kPalette[0];
    if (name == "hunter") return kPalette[2];
    if (name == "guard") return kPalette[1];
    if (name == "cannon") return kPalette[4];
    if (name == "none") return {0.45f, 0.47f, 0.5f, 1};
    return kPalette[5];
}

// A step between grid lines that is 1, 2 or 5 times a power of ten, about max / 4.
double niceStep(double max) {
    // Written as a negation so that NaN ends up here as well as 0 and negative values, none of
    // which log10 could use.
    if (!(max > 0)) return 1;
    // For max 86.4, raw is 21.6, mag is 10 and n is 2.16, which picks 2 and gives a step of 20.
    const double raw = max / 4.0, mag = std::pow(10.0, std::floor(std::log10(raw))), n = raw / mag;
    return (n < 1.5 ? 1 : n < 3 ? 2 : n < 7 ? 5 : 10) * mag;
}

// A grid line's value with as many decimals as its step needs.
std::string number(double v, double step) {
    // A step of 0.05 has -log10 of about 1.3 and so gets 2 decimals. The small 1e-9 keeps a
    // rounding error at 0.1 from turning 1 decimal into 2.
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

struct Series {
    std::string name;
    std::vector<float> values;  // by level, from level 1; NaN where there is nothing to show
    Color color;
};

struct Box {
    float x0, y0, x1, y1;
};

// One panel of lines over the levels: its title above, grid lines with their values at the left,
// the levels below (when asked), a legend at the top right when it has more than one line.
void panel(Canvas& c, const engine::Font& font, Box b, const std::string& title, const std::vector<Series>& series,
           int levels, bool levelAxis, double fixedMax = -1, const char* suffix = "") {
    c.text(font, title, b.x0, b.y0 - 16, 21, kInk);
    // A negative fixedMax asks for a scale taken from the data; any other value is used as it
    // stands.
    double max = fixedMax;
    if (max < 0) {
        max = 0;
        for (const Series& s : series)
            for (float v : s.values)
                if (!std::isnan(v)) max = std::max(max, double(v));
        // Leaves 8% of room above the highest value, and 1 stands in when all are zero or missing,
        // so yOf never divides by zero.
        max = max > 0 ? max * 1.08 : 1;
    }
    const double step = niceStep(max);
    // Rounds up to a whole step so the top grid line lies on the panel's edge: 86.4 with step 20
    // becomes 100.
    if (fixedMax < 0) max = std::ceil(max / step) * step;
    auto yOf = [&](double v) { return float(b.y1 - (v / max) * (b.y1 - b.y0)); };
    // Level 1 sits on the left edge and the last level on the right. The max guards the division
    // when there is only one level.
    auto xOf = [&](int level) { return b.x0 + float(level - 1) / float(std::max(1, levels - 1)) * (b.x1 - b.x0); };
    // Adding step again and again gathers rounding errors; the extra hundredth of a step keeps the
    // top line from being lost to them.
    for (double v = 0; v <= max + step * 0.01; v += step) {
        c.line(b.x0, yOf(v), b.x1, yOf(v), 1, kGrid);
        c.text(font, number(v, step) + suffix, b.x0 - 8, yOf(v), 16, kMuted, 2);
    }
    for (int l = 1; l <= levels; ++l) {
        if (l != 1 && l % 5 != 0) continue;
        c.line(xOf(l), b.y0, xOf(l), b.y1, 1, kGrid);
        if (levelAxis) c.text(font, std::to_string(l), xOf(l), b.y1 + 14, 16, kMuted, 1);
    }
    c.line(b.x0, b.y1, b.x1, b.y1, 1.5f, kMuted);
    for (const Series& s : series) {
        for (size_t i = 0; i + 1 < s.values.size() && int(i + 1) < levels; ++i) {
            const float a = s.values[i], z = s.values[i + 1];
            // A segment needs both its ends, so a missing level leaves a gap.
            if (std::isnan(a) || std::isnan(z)) continue;
            c.line(xOf(int(i) + 1), yOf(a), xOf(int(i) + 2), yOf(z), 2.5f, s.color);
        }
        // A value with no neighbour on either side belongs to no segment and would not show, so it
        // gets a small square. The test for i == 0 must come before the look at i - 1.
        for (size_t i = 0; i < s.values.size() && int(i) < levels; ++i)
            if (!std::isnan(s.values[i]) && (i == 0 || std::isnan(s.values[i - 1])) &&
                (i + 1 >= s.values.size() || std::isnan(s.values[i + 1])))
                c.fill(xOf(int(i) + 1) - 2.5f, yOf(s.values[i]) - 2.5f, xOf(int(i) + 1) + 2.5f, yOf(s.values[i]) + 2.5f,
                       s.color);  // a lone point
    }
    if (series.size() > 1) {
        float x = b.x1;
        // The legend is set from the right edge leftwards, so going through the series backwards
        // makes it read in their order.
        for (auto it = series.rbegin(); it != series.rend(); ++it) {
            x -= font.width(it->name) * 16 + 12;
            c.text(font, it->name, x, b.y0 - 16, 16, kInk);
            x -= 24;
            c.line(x, b.y0 - 16, x + 18, b.y0 - 16, 3, it->color);
            x -= 14;
        }
    }
}

// Bars side by side with their values above them and their names below.
void bars(Canvas& c, const engine::Font& font, Box b, const std::string& title, const std::vector<std::string>& names,
          const std::vector<double>& values, const std::vector<std::string>& notes, const char* unit) {
    c.text(font, title, b.x0, b.y0 - 16, 21, kInk);
    double max = 0;
    for (double v : values) max = std::max(max, v);
    // The 15% on top and the 10 pixels taken off below leave room for the value over the tallest
    // bar.
    max = max > 0 ? max * 1.15 : 1;
    // Each bar fills 0.6 of its slot: five bars in a box 440 wide get slots of 88 and are 52.8
    // wide. names needs at least as many entries as values; notes may have fewer.
    const float slot = (b.x1 - b.x0) / float(std::max<size_t>(1, values.size()));
    c.line(b.x0, b.y1, b.x1, b.y1, 1.5f, kMuted);
    for (size_t i = 0; i < values.size(); ++i) {
        const float cx = b.x0 + slot * (float(i) + 0.5f);
        const float top = b.y1 - float(values[i] / max) * (b.y1 - b.y0 - 10);
        c.fill(cx - slot * 0.3f, top, cx + slot * 0.3f, b.y1, colourOf(names[i]));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f%s", values[i], unit);
        c.text(font, buf, cx, top - 13, 18, kInk, 1);
        c.text(font, names[i], cx, b.y1 + 15, 17, kInk, 1);
        if (i < notes.size()) c.text(font, notes[i], cx, b.y1 + 36, 14, kMuted, 1);
    }
}

}  // namespace

bool writeChart(const Report& r, const std::string& subtitle, const engine::Font& font,
                const std::filesystem::path& file, std::string& error) {
    // Tested before any drawing, since text without an atlas would leave a chart with no labels.
    if (font.empty() || font.image().width <= 0) {
        error = "the game's font is not there (it is baked by the build)";
        return false;
    }
    constexpr int kWidth = 1800, kHeight = 1280;
    Canvas c(kWidth, kHeight, {1, 1, 1, 1});
    c.text(font, "Arrowstand balance: the bot's battles by level", 40, 38, 32, kInk);
    c.text(font, subtitle, 40, 76, 18, kMuted);

    // Reaches at least to the last level, even if no battle got that far, so all four panels share
    // one scale and their levels line up.
    const int levels = std::max<int>(r.lastLevel, int(r.levels.size()));
    std::vector<float> clear(size_t(levels), kNaN), deaths(size_t(levels), kNaN), earned(size_t(levels), kNaN),
        spent(size_t(levels), kNaN);
    for (const LevelRow& l : r.levels) {
        const size_t i = size_t(l.level - 1);
        if (i >= size_t(levels)) continue;
        // A level nobody cleared has 0 seconds in its row; leaving it NaN keeps that from being
        // drawn as a time.
        if (l.cleared > 0) clear[i] = float(l.clearSeconds);
        if (l.battles > 0) {
            // The row holds deaths per battle, so 0.25 is drawn as 25 per 100 battles.
            deaths[i] = float(100.0 * l.deaths);
            earned[i] = float(l.goldEarned);
            spent[i] = float(l.goldSpent);
        }
    }
    const float left = 110, right = 1180, top = 150, h = 200, gap = 88;
    // Panels stand 288 pixels apart: box(3) runs from y 1014 to 1214, which leaves room for the
    // level numbers and the axis title within the height of 1280.
    auto box = [&](int k) { return Box{left, top + float(k) * (h + gap), right, top + float(k) * (h + gap) + h}; };
    panel(c, font, box(0), "Time to clear the level (seconds, battles that cleared it)",
          {{"time to clear", clear, kPalette[0]}}, levels, false);
    panel(c, font, box(1), "The hero's deaths at the level (per 100 battles that reached it)",
          {{"deaths", deaths, kPalette[3]}}, levels, false);
    panel(c, font, box(2), "Gold at the level (per battle that reached it)",
          {{"earned", earned, kPalette[1]}, {"spent on allies", spent, kPalette[5]}}, levels, false);
    std::vector<Series> going;
    for (size_t i = 0; i < r.goingByAllies.size(); ++i) {
        std::vector<float> v(size_t(levels), kNaN);
        for (size_t l = 0; l < r.goingByAllies[i].second.size() && l < v.size(); ++l)
            v[l] = float(100.0 * r.goingByAllies[i].second[l]);
        // Lines on top of each other hide those drawn before them: the legend says where each ends.
        char name[96];
        // The last value is the share that got to the last level, so the legend reads like "guard
        // 20%".
        std::snprintf(name, sizeof name, "%s %.0f%%", r.goingByAllies[i].first.c_str(),
                      v.empty() || std::isnan(v.back()) ? 0.0 : double(v.back()));
        going.push_back({name, v, colourOf(r.goingByAllies[i].first)});
    }
    // The scale is fixed at 100, as these are shares, which gives grid lines at every 20%.
    panel(c, font, box(3), "Battles still going (share), by the allies hired", going, levels, true, 100, "%");
    c.text(font, "level", (left + right) / 2, box(3).y1 + 40, 18, kInk, 1);

    // The allies: what 100 gold spent on each kind buys.
    std::vector<std::string> names, notes;
    std::vector<double> kills;
    for (const AllyRow& a : r.allies) {
        names.push_back(tally::shooterName(a.kind));
        kills.push_back(a.killsPer100);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.0f shots, %.0f hits", a.shotsPer100, a.hitsPer100);
        notes.push_back(buf);
    }
    // This box spans the height of the two upper panels, and the bars below it that of the two
    // lower ones.
    bars(c, font, Box{1300, box(0).y0 + 20, 1740, box(1).y1}, "Kills per 100 gold spent on the ally", names, kills,
         notes, "");
    std::vector<std::string> groups;
    std::vector<double> reached;
    for (const GroupRow& g : r.byAllies) {
        groups.push_back(g.group);
        reached.push_back(g.meanReached);
    }
    bars(c, font, Box{1300, box(2).y0 + 20, 1740, box(3).y1}, "Mean level reached, by the allies hired", groups,
         reached, {}, "");
    // The picture is written only here, once it is complete; a failed write gives false, with the
    // reason left to writePng.
    return engine::writePng(c.image(), file, error);
}

}  // namespace balance
