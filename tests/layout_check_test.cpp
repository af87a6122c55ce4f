// The drawn layout of the game's screens at the phone shapes, in both languages: every named
// screen (the menu's panels and shop, the battle with helpers hired, paused, at the death screen,
// the videos, the tutorial's steps), each reached through the game's own input. Every
// button, stick and text is inside the screen and none lies over another; texts are tall enough
// to read (the screen layout's) and stand out from what is behind them (all of them, also those in
// the field), measured on the rendered pixels.
//
// ARROWSTAND_LAYOUT_SHAPES="1024x768,1600x720" draws other shapes, ARROWSTAND_LAYOUT_REPORT=FILE
// writes every text's figures as a table, ARROWSTAND_LAYOUT_SHOTS=DIR keeps the pictures
// (tools/layout-shots.sh does all three).
#include <gtest/gtest.h>

#ifdef ARROWSTAND_HAS_DESKTOP

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bot/screen_states.h"
#include "engine/controls/joystick.h"
#include "engine/input/input.h"
#include "engine/platform/desktop/desktop_app.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

// Capitals at least this share of the screen's height, and a contrast of at least this ratio.
constexpr float kMinCapShare = 0.03f;
constexpr float kMinContrast = 3.f;

struct Shape {
    std::string name;
    int width, height;
};

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    if (const char* env = std::getenv("ARROWSTAND_LAYOUT_SHAPES")) {
        std::stringstream ss(env);
        std::string item;
        while (std::getline(ss, item, ',')) {
            int w = 0, h = 0;
            if (std::sscanf(item.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) out.push_back({item, w, h});
        }
        if (!out.empty()) return out;
    }
    return {{"4:3", 1024, 768}, {"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"21:9", 2520, 1080}};
}

struct Language {
    const char* code;
    const char* system;
};
constexpr Language kLanguages[] = {{"en", "English"}, {"ru", "Russian"}};

struct Rect {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

double luminance(Rgb c) {
    auto lin = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string rgbText(Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// A picture read back from the screen; y counts from the bottom, as screen positions do.
struct Picture {
    Image im;
    Rgb at(int x, int y) const {
        const uint8_t* p = &im.rgba[(size_t(im.height - 1 - y) * size_t(im.width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

std::string pathOf(ObjectRef o) {
    std::string path = o.name();
    for (ObjectRef p = o.parent(); p; p = p.parent()) path = p.name() + "/" + path;
    return path;
}

bool isAncestor(ObjectRef a, ObjectRef b) {
    for (ObjectRef p = b.parent(); p; p = p.parent())
        if (p == a) return true;
    return false;
}

// One button, stick or text as drawn.
struct Element {
    enum Kind { Text, Button, Stick } kind;
    ObjectRef object;
    std::string name, text;
    Rect rect;             // screen pixels, y up
    float capPixels = 0;   // a text's capitals
    bool inField = false;  // a text that belongs to the field (a label on a figure, a damage number)
    bool moving = false;   // on its way somewhere (a banner sliding through, a button's press effect)
    const DrawnItem* item = nullptr;
};

const char* kindName(Element::Kind k) {
    return k == Element::Text ? "text" : (k == Element::Button ? "button" : "stick");
}

Rect screenRect(const DrawList& list, const DrawnItem& item, uint32_t fromQuad, uint32_t quads, Vec2 screen) {
    Rect r;
    const Mat4& vp = list.passes[item.pass].viewProjection;
    for (uint32_t q = fromQuad; q < fromQuad + quads; ++q)
        for (int k = 0; k < 4; ++k) {
            const Vertex& v = list.vertices[size_t(q) * 4 + size_t(k)];
            float c[4];
            vp.apply({v.x, v.y, v.z}, c);
            if (c[3] <= 0) continue;
            r.add((c[0] / c[3] + 1.f) * 0.5f * screen.x, (c[1] / c[3] + 1.f) * 0.5f * screen.y);
        }
    return r;
}

std::vector<Element> elementsOf(World& w, const DrawList& list, Vec2 screen) {
    std::vector<ObjectRef> sticks;
    for (Component* c : w.componentsOf<Joystick>())
        if (auto* j = static_cast<Joystick*>(c); j->base) sticks.push_back(j->base);
    ObjectRef camera = w.mainCamera();
    const Camera* cam = camera ? camera.getComponent<Camera>() : nullptr;
    const bool perspective = cam && !cam->orthographic;
    // A sprite over the whole screen (the death screen's panel, a dimming veil) hides what was
    // drawn before it: that is not part of what the player reads now.
    size_t veil = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawnItem& item = list.items[i];
        if (item.kind != DrawnItem::Sprite || item.color.a < 0.5f) continue;
        Rect r = screenRect(list, item, item.firstQuad, item.quadCount, screen);
        if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= screen.x && r.y1 >= screen.y) veil = i + 1;
    }
    std::vector<Element> out;
    for (size_t i = veil; i < list.items.size(); ++i) {
        const DrawnItem& item = list.items[i];
        ObjectRef o = w.ref(item.object.index);
        if (!(o.id() == item.object)) continue;
        Element e{Element::Text, o, pathOf(o), {}, {}, 0, false, false, &item};
        if (item.kind == DrawnItem::Text) {
            e.rect =
                screenRect(list, item, item.firstQuad + item.quadCount - item.letterQuads, item.letterQuads, screen);
            e.capPixels = item.capPixels;
            std::string scratch;
            if (const auto* t = o.getComponent<engine::Text>()) e.text = std::string(w.shownText(t->text, scratch));
            // In the battle a text in the world and not on the camera goes with the field.
            bool onCamera = camera && isAncestor(camera, o);
            e.inField = perspective && item.pass == 0 && !onCamera;
        } else {
            const std::string& tag = o.tag();
            if (tag == "Button" || tag == "button" || tag == "button_item")
                e.kind = Element::Button;
            else if (std::find(sticks.begin(), sticks.end(), o) != sticks.end())
                e.kind = Element::Stick;
            else
                continue;
            e.rect = screenRect(list, item, item.firstQuad, item.quadCount, screen);
        }
        if (!e.rect.empty()) out.push_back(std::move(e));
    }
    return out;
}

struct Measured {
    double contrast = 21;  // what at least nine tenths of the pixels around the letters reach
    Rgb text, behind;
};

// The letters' own colour (where the mask says they cover a pixel fully) against the pixels
// just around them (which the mask leaves uncovered): an outline or a plate is what is behind
// the letters, the field or a picture is where there is neither.
Measured measure(const Picture& shown, const Picture& mask, const Rect& r, float capPixels) {
    Measured m;
    const int W = shown.im.width, H = shown.im.height;
    const int reach = std::max(1, int(std::lround(capPixels * 0.06f)));
    const int x0 = std::max(0, int(std::floor(r.x0)) - reach - 1),
              x1 = std::min(W - 1, int(std::ceil(r.x1)) + reach + 1);
    const int y0 = std::max(0, int(std::floor(r.y0)) - reach - 1),
              y1 = std::min(H - 1, int(std::ceil(r.y1)) + reach + 1);
    if (x1 < x0 || y1 < y0) return m;
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    std::vector<uint8_t> cover(size_t(bw) * size_t(bh));
    std::vector<int> core[3];
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int c = mask.at(x, y).r;
            cover[size_t(y - y0) * size_t(bw) + size_t(x - x0)] = uint8_t(c);
            if (c >= 230) {
                Rgb p = shown.at(x, y);
                core[0].push_back(p.r), core[1].push_back(p.g), core[2].push_back(p.b);
            }
        }
    auto median = [](std::vector<int>& v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (core[0].empty()) return m;  // letters too thin to cover a pixel: the size check says so
    m.text = {median(core[0]), median(core[1]), median(core[2])};
    // The letters grown by reach pixels, in two passes of a running maximum.
    std::vector<uint8_t> grown(cover.size()), tmp(cover.size());
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            bool any = false;
            for (int k = std::max(0, x - reach); k <= std::min(bw - 1, x + reach) && !any; ++k)
                any = cover[size_t(y) * size_t(bw) + size_t(k)] >= 128;
            tmp[size_t(y) * size_t(bw) + size_t(x)] = any;
        }
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            bool any = false;
            for (int k = std::max(0, y - reach); k <= std::min(bh - 1, y + reach) && !any; ++k)
                any = tmp[size_t(k) * size_t(bw) + size_t(x)] != 0;
            grown[size_t(y) * size_t(bw) + size_t(x)] = any;
        }
    std::vector<double> ratios;
    std::vector<int> back[3];
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            size_t i = size_t(y) * size_t(bw) + size_t(x);
            if (!grown[i] || cover[i] != 0) continue;
            Rgb p = shown.at(x0 + x, y0 + y);
            ratios.push_back(contrast(m.text, p));
            back[0].push_back(p.r), back[1].push_back(p.g), back[2].push_back(p.b);
        }
    if (ratios.empty()) return m;
    std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 10), ratios.end());
    m.contrast = ratios[ratios.size() / 10];
    m.behind = {median(back[0]), median(back[1]), median(back[2])};
    return m;
}

std::string rectText(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f)-(%.0f,%.0f)", r.x0, r.y0, r.x1, r.y1);
    return buf;
}

// Draws the world as it stands at one shape and checks what was drawn.
class Checker {
public:
    Checker(const Shape& shape, const Language& lang) : shape_(shape), lang_(lang) {}

    bool open(std::string& error) {
        GameView::Options o;
        o.width = shape_.width;
        o.height = shape_.height;
        o.offscreen = true;
        if (!view_.open(o, error)) return false;
        view_.keepItems(true);
        return true;
    }

    // The failures found in the world as it is after one more frame (the frame before tells
    // what is moving), each naming the screen and the shape.
    void check(World& w, const std::function<void()>& frame, const std::string& state,
               std::vector<std::string>& failures) {
        const Vec2 screen{float(shape_.width), float(shape_.height)};
        view_.draw(w);
        std::vector<std::pair<ObjectId, Rect>> before;
        for (const Element& e : elementsOf(w, view_.lastDrawList(), screen)) before.push_back({e.object.id(), e.rect});
        frame();
        view_.draw(w);
        Picture shown{view_.readPixels()};
        DrawList maskList = view_.lastDrawList();
        for (Vertex& v : maskList.vertices) v.rgba = 0;
        for (const DrawnItem& item : maskList.items)
            if (item.kind == DrawnItem::Text)
                for (uint32_t q = item.firstQuad + item.quadCount - item.letterQuads;
                     q < item.firstQuad + item.quadCount; ++q)
                    for (int k = 0; k < 4; ++k) maskList.vertices[size_t(q) * 4 + size_t(k)].rgba = 0xFFFFFFFFu;
        maskList.clearColor = {0, 0, 0, 1};
        view_.draw(maskList);
        Picture mask{view_.readPixels()};
        const DrawList& list = view_.lastDrawList();
        std::vector<Element> elements = elementsOf(w, list, screen);
        for (Element& e : elements) {
            auto was = std::find_if(before.begin(), before.end(), [&](auto& b) { return b.first == e.object.id(); });
            e.moving = was != before.end() &&
                       (std::fabs(was->second.x0 - e.rect.x0) > 0.5f || std::fabs(was->second.y0 - e.rect.y0) > 0.5f ||
                        std::fabs(was->second.x1 - e.rect.x1) > 0.5f || std::fabs(was->second.y1 - e.rect.y1) > 0.5f);
        }

        const std::string where = "[" + state + " " + shape_.name + " " + std::to_string(shape_.width) + "x" +
                                  std::to_string(shape_.height) + " " + lang_.code + "] ";
        auto fail = [&](const std::string& what) { failures.push_back(where + what); };
        auto label = [](const Element& e) {
            return "'" + e.name + "'" + (e.text.empty() ? std::string() : " \"" + e.text + "\"") + " (" +
                   kindName(e.kind) + ")";
        };
        // What is on its way (a banner sliding through) may pass the edges and what it crosses.
        for (const Element& e : elements) {
            if (e.inField || e.moving) continue;
            if (e.rect.x0 < -0.5f || e.rect.y0 < -0.5f || e.rect.x1 > screen.x + 0.5f || e.rect.y1 > screen.y + 0.5f)
                fail(label(e) + " reaches out of the screen: " + rectText(e.rect));
        }
        // Texts in the field may cover one another (numbers over one enemy; the allies' names
        // keep apart by themselves) but not the buttons, sticks and texts of the screen.
        for (size_t i = 0; i < elements.size(); ++i)
            for (size_t k = i + 1; k < elements.size(); ++k) {
                const Element &a = elements[i], &b = elements[k];
                if ((a.inField && b.inField) || a.moving || b.moving || a.object == b.object ||
                    isAncestor(a.object, b.object) || isAncestor(b.object, a.object))
                    continue;
                float ow = std::min(a.rect.x1, b.rect.x1) - std::max(a.rect.x0, b.rect.x0);
                float oh = std::min(a.rect.y1, b.rect.y1) - std::max(a.rect.y0, b.rect.y0);
                if (ow > 1.f && oh > 1.f) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, " overlap by %.0fx%.0f px", ow, oh);
                    fail(label(a) + " and " + label(b) + buf);
                }
            }
        for (const Element& e : elements) {
            if (e.kind != Element::Text) continue;
            const float share = e.capPixels / screen.y;
            Measured m = measure(shown, mask, e.rect, e.capPixels);
            char figures[160];
            std::snprintf(figures, sizeof figures,
                          "capitals %.1f px = %.2f%% of the height, contrast %.2f:1 (%s on %s)", e.capPixels,
                          share * 100, m.contrast, rgbText(m.text).c_str(), rgbText(m.behind).c_str());
            // Also a text in the field (a figure's name, a damage number), at every zoom step.
            if (share < kMinCapShare) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " (under %.0f%%)", kMinCapShare * 100);
                fail(label(e) + " is too small: " + figures + buf);
            }
            // A text on its way (passing under the HUD) or fading in or out is not read now.
            const bool passing = e.moving || e.item->color.a < 0.5f;
            if (!passing && m.contrast < kMinContrast) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " (under %.0f:1)", kMinContrast);
                fail(label(e) + " stands out too little from what is behind it: " + figures + buf);
            }
            if (report_) {
                std::string oneLine = e.text;  // a row of the table whatever the text's lines
                std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
                std::replace(oneLine.begin(), oneLine.end(), '\t', ' ');
                char row[600];
                std::snprintf(row, sizeof row, "%s\t%s\t%s\t%s\t%s\t%.1f\t%.2f\t%.2f\t%s\t%s\t%s\n", state.c_str(),
                              shape_.name.c_str(), lang_.code, e.name.c_str(), oneLine.c_str(), e.capPixels,
                              share * 100, m.contrast, rgbText(m.text).c_str(), rgbText(m.behind).c_str(),
                              passing ? "passing" : (e.inField ? "field" : "layout"));
                *report_ << row;
            }
        }
        if (const char* dir = std::getenv("ARROWSTAND_LAYOUT_SHOTS")) {
            std::string file = state;
            std::replace(file.begin(), file.end(), '/', '-');
            file +=
                "_" + std::to_string(shape_.width) + "x" + std::to_string(shape_.height) + "_" + lang_.code + ".png";
            std::filesystem::create_directories(dir);
            std::string error;
            Image im = shown.im;
            for (size_t i = 3; i < im.rgba.size(); i += 4) im.rgba[i] = 255;
            EXPECT_TRUE(writePng(im, std::filesystem::path(dir) / file, error)) << error;
        }
    }

    void setReport(std::ostream* report) { report_ = report; }

private:
    Shape shape_;
    Language lang_;
    GameView view_;
    std::ostream* report_ = nullptr;
};

// The check itself, on a small screen of its own: each kind of fault planted once is found and
// named, and the same screen laid out well passes.
TEST(LayoutChecker, FindsEachKindOfFaultAndPassesAGoodLayout) {
    struct Plant {
        const char* what;
        const char* expect;  // in the failure's text; null: no failure
    } plants[] = {{"good", nullptr},
                  {"small", "is too small"},
                  {"pale", "stands out too little"},
                  {"overlap", "overlap by"},
                  {"outside", "reaches out of the screen"}};
    const Shape shape{"16:9", 1280, 720};
    Checker checker(shape, kLanguages[0]);
    std::string error;
    if (!checker.open(error)) GTEST_SKIP() << "no offscreen drawing here: " << error;
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        World w;
        w.setScreenSize({1280, 720});
        ObjectRef layer = w.create("Layer");
        layer.addComponent<ScreenLayer>().referenceHeight = 720;
        auto button = [&](const char* name, Vec2 at) {
            ObjectRef b = w.create(name, layer);
            b.setTag("button");
            auto& r = b.addComponent<UiRect>();
            r.size = {200, 260};
            r.anchoredPosition = at;
            r.layout();
            auto& sr = b.addComponent<SpriteRenderer>();
            sr.sprite = Sprite::named("menu/item_frame");  // a cream card
            return b;
        };
        ObjectRef card = button("card", {300, 300});
        button("other", std::string(p.what) == "overlap" ? Vec2{470, 300} : Vec2{700, 300});
        if (std::string(p.what) == "outside") button("edge", {1250, 300});
        ObjectRef label = w.create("label", card);
        label.setLocalPosition({0, 0, 0});
        auto& t = label.addComponent<engine::Text>();
        t.text = "Bows";
        t.size = std::string(p.what) == "small" ? 24.f : 40.f;
        t.color = std::string(p.what) == "pale" ? Color{1, 1, 1, 1} : Color{0.3f, 0.18f, 0.08f, 1};
        std::vector<std::string> failures;
        checker.check(
            w, [&] { w.frame(1.f / 60); }, "plant", failures);
        std::string all;
        for (const std::string& f : failures) all += "\n  " + f;
        if (!p.expect) {
            EXPECT_TRUE(failures.empty()) << all;
        } else {
            ASSERT_EQ(failures.size(), 1u) << all;
            EXPECT_NE(failures[0].find(p.expect), std::string::npos) << all;
            EXPECT_NE(failures[0].find("[plant 16:9 1280x720 en]"), std::string::npos) << all;
        }
    }
}

// Every named screen (bot/screen_states.h) at every shape in both languages, each reached in a
// new run through the game's own input.
class LayoutCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutCheck, EveryButtonAndTextFitsAndReads) {
    const std::string state = GetParam();
    std::unique_ptr<std::ofstream> report;
    if (const char* file = std::getenv("ARROWSTAND_LAYOUT_REPORT")) {
        report = std::make_unique<std::ofstream>(std::string(file) + "." + state + ".tsv");
        *report << "screen\tshape\tlanguage\telement\ttext\tcapitals px\tcapitals %\tcontrast\tletters\tbehind\tkind\n";
    }
    std::vector<std::string> failures;
    for (const Shape& shape : shapes()) {
        for (const Language& lang : kLanguages) {
            Checker checker(shape, lang);
            std::string error;
            if (!checker.open(error)) GTEST_SKIP() << "no offscreen drawing here: " << error;
            checker.setReport(report.get());
            HeadlessApp app(AppOptions::inMemory(7));
            World& w = app.world();
            w.setScreenSize({float(shape.width), float(shape.height)});
            w.setSystemLanguage(lang.system);
            ASSERT_TRUE(reachScreenState(
                w, app.loader(), [&] { app.step(1.f / 60); }, state, error))
                << state << " at " << shape.name << " in " << lang.code << ": " << error;
            checker.check(
                w, [&] { app.step(1.f / 60); }, state, failures);
        }
    }
    std::string all;
    for (const std::string& f : failures) all += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << failures.size() << " layout faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheck, ::testing::ValuesIn(screenStates()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

#endif
