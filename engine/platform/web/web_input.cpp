/*
 * Turns the page's touch, mouse and key events into touches, key presses and an axis on the
 * engine's Input. It remembers which fingers, button and keys are down, so repeated downs and
 * stray ups are dropped or paired before they reach the Input. Positions pass through toPixels(),
 * which needs the sizes given to setSurface(). endEvents() comes after a frame's events, because
 * it derives the axis from the keys held by then.
 */
#include "engine/platform/web/web_input.h"

#include <utility>

namespace engine {

// With a canvas of 400 by 300 CSS pixels and a buffer of 800 by 600, (100, 50) becomes (200, 500).
// A side of zero length scales by 1 instead of dividing by zero.
Vec2 WebInput::toPixels(float cssX, float cssY) const {
    float sx = css_.x > 0 ? pixels_.x / css_.x : 1.f;
    float sy = css_.y > 0 ? pixels_.y / css_.y : 1.f;
    return {cssX * sx, pixels_.y - cssY * sy};
}

void WebInput::finger(Phase phase, int64_t browserId, float cssX, float cssY) {
    // Wraps any id into the slots 0 to 15: 18 becomes 2, and -1 becomes 15. The second remainder
    // is there because % keeps the sign of a negative id.
    if (browserId < 0 || browserId >= kMaxFingers) browserId = ((browserId % kMaxFingers) + kMaxFingers) % kMaxFingers;
    size_t slot = size_t(browserId);
    int64_t id = kFingerBase + browserId;
    Vec2 p = toPixels(cssX, cssY);
    switch (phase) {
        case Phase::Down:
            // A finger the browser never ended (a lost touchend) is ended before it starts again.
            if (fingerDown_[slot]) in_.touchUp(id, fingerAt_[slot]);
            in_.touchDown(id, p);
            fingerDown_[slot] = true;
            break;
        case Phase::Move:
            if (!fingerDown_[slot]) return;
            in_.touchMove(id, p);
            break;
        case Phase::Up:
            if (!fingerDown_[slot]) return;
            in_.touchUp(id, p);
            fingerDown_[slot] = false;
            break;
    }
    // Kept for an end that comes without a position: a lost touchend or releaseEverything().
    fingerAt_[slot] = p;
}

void WebInput::mouse(Phase phase, int button, float cssX, float cssY) {
    Vec2 p = toPixels(cssX, cssY);
    switch (phase) {
        case Phase::Down:
            if (button != 0) return;
            if (mouseDown_) in_.touchUp(kMouseId, p);
            in_.touchDown(kMouseId, p);
            mouseDown_ = true;
            break;
        case Phase::Move:
            // Moves with the button up are dropped, so hovering sends nothing.
            if (mouseDown_) in_.touchMove(kMouseId, p);
            break;
        case Phase::Up:
            if (button != 0 || !mouseDown_) return;
            in_.touchUp(kMouseId, p);
            mouseDown_ = false;
            break;
    }
}

Key WebInput::keyOfCode(std::string_view code) {
    static const std::pair<std::string_view, Key> codes[] = {
        {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},  {"ArrowDown", Key::Down},
        {"KeyA", Key::A},         {"KeyD", Key::D},           {"KeyW", Key::W},      {"KeyS", Key::S},
        {"Space", Key::Space},    {"Escape", Key::Escape},    {"Enter", Key::Enter}, {"NumpadEnter", Key::Enter},
        {"KeyP", Key::P},         {"KeyM", Key::M},           {"KeyZ", Key::Z},      {"F11", Key::F11}};
    for (auto& [name, k] : codes)
        if (code == name) return k;
    return Key::Unknown;
}

void WebInput::key(bool down, std::string_view code, bool repeat) {
    Key k = keyOfCode(code);
    if (k == Key::Unknown) return;
    bool& held = keys_[size_t(k)];
    if (down) {
        // Checking held as well as repeat gives one keyDown per press even if the page does not
        // flag a repeat.
        if (repeat || held) return;
        held = true;
        in_.keyDown(k);
        if (k == Key::Space) in_.tapJoystick("Horizontal2");
    } else {
        // After releaseEverything() the real key-up may still arrive; it finds the key released
        // and is ignored.
        if (!held) return;
        held = false;
        in_.keyUp(k);
    }
}

// The axis is not written here: with keys_ cleared, the next endEvents() computes 0 and writes it
// if it differs.
void WebInput::releaseEverything() {
    if (mouseDown_) {
        in_.touchUp(kMouseId, in_.pointerPosition());
        mouseDown_ = false;
    }
    for (int f = 0; f < kMaxFingers; ++f) {
        if (fingerDown_[f]) in_.touchUp(kFingerBase + f, fingerAt_[f]);
        fingerDown_[f] = false;
    }
    for (size_t k = 0; k < size_t(Key::Count); ++k) {
        if (keys_[k]) in_.keyUp(Key(k));
        keys_[k] = false;
    }
}

// Opposite keys cancel: D with A gives 1 - 1 = 0, while D with the right arrow still gives 1.
void WebInput::endEvents() {
    float h = float((keys_[size_t(Key::D)] || keys_[size_t(Key::Right)]) ? 1 : 0) -
              float((keys_[size_t(Key::A)] || keys_[size_t(Key::Left)]) ? 1 : 0);
    // Only changes are written, so that a value set elsewhere is not overwritten every frame.
    if (h != lastH_) in_.setAxis("Horizontal", lastH_ = h);
}

}  // namespace engine
