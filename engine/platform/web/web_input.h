// Browser input into the engine's Input: every finger of a touch screen with its own id, the
// mouse as the primary pointer (id 0) while its left button is down, and the keys the desktop
// knows (A/D or the arrows walk, Space jumps). Positions are drawing-buffer pixels with the
// origin at the bottom-left, y up; the browser reports CSS pixels from the top-left.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class WebInput {
public:
    static constexpr int64_t kMouseId = 0;
    // Fingers get ids above the mouse's: the browser numbers them from 0.
    static constexpr int64_t kFingerBase = 1;

    explicit WebInput(Input& input) : in_(input) {}

    // css: the canvas's size in CSS pixels; pixels: its drawing buffer's size.
    void setSurface(Vec2 css, Vec2 pixels) {
        css_ = css;
        pixels_ = pixels;
    }
    Vec2 toPixels(float cssX, float cssY) const;

    enum class Phase { Down, Move, Up };
    void finger(Phase phase, int64_t browserId, float cssX, float cssY);
    void mouse(Phase phase, int button, float cssX, float cssY);
    // code: the KeyboardEvent's code ("KeyA", "ArrowLeft", "Space", ...); repeat: auto-repeat.
    void key(bool down, std::string_view code, bool repeat);
    // The page lost focus or was hidden: whatever was held is let go.
    void releaseEverything();
    // After the events of a frame: writes the axis that the keys hold.
    void endEvents();

    static Key keyOfCode(std::string_view code);

private:
    Input& in_;
    Vec2 css_{1, 1}, pixels_{1, 1};
    bool mouseDown_ = false;
    bool keys_[size_t(Key::Count)] = {};
    float lastH_ = 0;
    static constexpr int kMaxFingers = 16;
    bool fingerDown_[kMaxFingers] = {};
    Vec2 fingerAt_[kMaxFingers];
};

}  // namespace engine
