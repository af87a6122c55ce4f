/*
 * Builds a small private world that shows a title, a message and a hint as Text objects on one
 * screen layer. The constructor only picks the wording; world() creates the objects on its first
 * call and lays them out again when the screen size differs from the last one. layOut() searches
 * for a text size at which the message, broken into lines by wrapText, fits, then writes text,
 * size, colour and position into the objects, so they must exist before it runs.
 */
#include "engine/render/fault_screen.h"

#include <algorithm>

#include "engine/render/render_components.h"

namespace engine {

namespace {

constexpr Color kTitleColour{1.f, 0.78f, 0.3f, 1.f};
constexpr Color kMessageColour{0.93f, 0.92f, 0.88f, 1.f};

// UTF-8 continuation bytes have the form 10xxxxxx, so a cut is allowed only before another kind of
// byte: in D0 98, D0 starts a character and 98 does not.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

// Fills lines greedily, word by word. Runs of spaces shrink to one, and text without words gives
// no lines.
std::vector<std::string> wrapText(const Font& font, const std::string& text, float maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return font.width(s) <= maxWidth; };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = std::move(joined);
            continue;
        }
        // The line is cleared as well because a moved-from string has no defined content.
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        // A word wider than a line is cut where it reaches the edge, between two characters.
        while (!fits(word)) {
            size_t cut = word.size();
            while (cut > 0 && (!startsCharacter(word[cut]) || !fits(word.substr(0, cut)))) --cut;
            if (cut == 0) {  // not even one character fits: it goes on a line of its own
                cut = 1;
                while (cut < word.size() && !startsCharacter(word[cut])) ++cut;
            }
            // At least one byte leaves the word on each round, so the loop ends however small
            // maxWidth is.
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
            if (word.empty()) break;
        }
        line = std::move(word);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

FaultScreen::FaultScreen(std::string message, const std::string& language, bool hintToQuit)
    : message_(std::move(message)) {
    const bool russian = language == "Russian";
    title_ = russian ? "Игра не может продолжаться" : "The game cannot go on";
    if (hintToQuit) hint_ = russian ? "Esc: выйти" : "Esc: quit";
}

FaultScreen::~FaultScreen() = default;

World& FaultScreen::world(const Font& font, Vec2 screen) {
    if (!world_) {
        world_ = std::make_unique<World>();
        ObjectRef layer = world_->create("FaultScreen");
        layer.addComponent<ScreenLayer>();
        titleText_ = world_->create("title", layer);
        messageText_ = world_->create("message", layer);
        hintText_ = world_->create("hint", layer);
        for (ObjectRef o : {titleText_, messageText_, hintText_}) o.addComponent<Text>();
    }
    // The initial screen_ of -1 by -1 makes the first call lay out. Only the size is compared, so
    // another font alone changes nothing.
    if (!(screen == screen_)) {
        screen_ = screen;
        world_->setScreenSize(screen);
        layOut(font);
    }
    return *world_;
}

void FaultScreen::layOut(const Font& font) {
    const float w = std::max(screen_.x, 1.f), h = std::max(screen_.y, 1.f);
    // As large as reads well, and smaller until the message fits in the space under the title.
    float size = std::clamp(std::min(h / 18.f, w / 36.f), 6.f, 48.f);
    // On 1920 by 1080 the size starts at 48, lines may be 1728 / 48 = 36 units wide, and up to 11
    // lines fit in 648 pixels; with 12 the next try uses 40.8.
    for (int tries = 0; tries < 12; ++tries) {
        lines_ = wrapText(font, message_, w * 0.9f / size);
        if (float(lines_.size()) * size * 1.2f <= h * 0.6f || size <= 6.f) break;
        size = std::max(size * 0.85f, 6.f);
    }
    lineHeight_ = size;
    std::string body;
    for (const std::string& l : lines_) body += (body.empty() ? "" : "\n") + l;

    auto set = [&](ObjectRef o, const std::string& text, float textSize, Color colour, Vec2 at) {
        Text& t = *o.getComponent<Text>();
        t.text = text;
        t.size = textSize;
        t.color = colour;
        o.setLocalPosition({at.x, at.y, 0});
    };
    // The title stays on one line, so its size is also limited to what spans 90% of the width. The
    // inner max avoids dividing by zero when the font has no measures.
    const float titleSize = std::min(size * 1.5f, w * 0.9f / std::max(font.width(title_), 1.f));
    set(titleText_, title_, titleSize, kTitleColour, {w * 0.5f, h * 0.82f});
    set(messageText_, body, size, kMessageColour, {w * 0.5f, h * 0.45f});
    set(hintText_, hint_, size, kTitleColour, {w * 0.5f, h * 0.08f});
}

}  // namespace engine
