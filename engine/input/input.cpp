/*
 * Collects input between frames and hands it to the game one frame at a time. Touch and key calls
 * only queue events, and latch, run by InputPart as a frame starts, plays the queue into the
 * touches, key states and pointer that the game reads. Joystick taps wait for the latch too, while
 * axis values take effect at once. Calls on the platform's side tell the listener before they
 * change anything here.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

namespace {
// The world's input, latched as each frame starts.
struct InputPart : WorldPart {
    Input input;
    void frameStarts(World&) override { input.latch(); }
};
}  // namespace

Input& World::makeInput() {
    // The part holds the Input, so input_ points into it and is valid only as long as the part
    // lives.
    input_ = &static_cast<InputPart&>(addPart(std::make_unique<InputPart>())).input;
    return *input_;
}

void Input::touchDown(int64_t id, Vec2 pos) {
    tell({InputEvent::TouchDown, id, pos, Key::Unknown, {}, 0.f});
    events_.push_back({Event::Down, id, pos, Key::Unknown});
}
void Input::touchMove(int64_t id, Vec2 pos) {
    tell({InputEvent::TouchMove, id, pos, Key::Unknown, {}, 0.f});
    events_.push_back({Event::Move, id, pos, Key::Unknown});
}
void Input::touchUp(int64_t id, Vec2 pos) {
    tell({InputEvent::TouchUp, id, pos, Key::Unknown, {}, 0.f});
    events_.push_back({Event::Up, id, pos, Key::Unknown});
}
void Input::keyDown(Key k) {
    tell({InputEvent::KeyDown, 0, {}, k, {}, 0.f});
    events_.push_back({Event::KeyDown, 0, {}, k});
}
void Input::keyUp(Key k) {
    tell({InputEvent::KeyUp, 0, {}, k, {}, 0.f});
    events_.push_back({Event::KeyUp, 0, {}, k});
}

// Goes through the ordinary calls, so an applied event is queued and told to the listener like a
// live one.
void Input::apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::TouchDown:
            return touchDown(e.id, e.position);
        case InputEvent::TouchMove:
            return touchMove(e.id, e.position);
        case InputEvent::TouchUp:
            return touchUp(e.id, e.position);
        case InputEvent::KeyDown:
            return keyDown(e.key);
        case InputEvent::KeyUp:
            return keyUp(e.key);
        case InputEvent::Axis:
            return setAxis(e.name, e.value);
        case InputEvent::Tap:
            return tapJoystick(e.name);
    }
}

void Input::setAxis(std::string_view name, float value) {
    // The event's name is a view of the caller's text: a listener that keeps it must copy it.
    tell({InputEvent::Axis, 0, {}, Key::Unknown, name, value});
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}

float Input::axis(std::string_view name) const {
    if (captured_) return 0.f;
    // A report made at latchCount_ 7 stops counting when latch raises it to 8, and the setAxis
    // value shows again.
    if (auto st = stickAxes_.find(name); st != stickAxes_.end() && st->second.frame == latchCount_)
        return st->second.value;
    return externalAxis(name);
}

float Input::externalAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

void Input::setStickAxis(std::string_view name, float value) {
    auto it = stickAxes_.find(name);
    if (it == stickAxes_.end())
        stickAxes_.emplace(std::string(name), StickValue{value, latchCount_});
    else
        it->second = {value, latchCount_};
}

void Input::tapJoystick(std::string_view name) {
    tell({InputEvent::Tap, 0, {}, Key::Unknown, name, 0.f});
    pendingTaps_.emplace_back(name);
}

void Input::latch() {
    // Touches that ended last frame are dropped; the rest lose their per-frame flags.
    std::erase_if(touches_, [](const Touch& t) { return t.ended; });
    for (auto& t : touches_) t.began = false;
    pressed_.fill(false);
    pointerPressed_ = false;
    ++latchCount_;  // last frame's joystick reports no longer count
    taps_.swap(pendingTaps_);
    pendingTaps_.clear();
    for (const Event& e : events_) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
        switch (e.kind) {
            case Event::Down:
                if (it == touches_.end()) {
                    touches_.push_back({e.id, e.pos, e.pos, true, false});
                } else {
                    it->position = e.pos;
                }
                // The first press of the frame fixes the pointer: Down at (10, 10), then Move to
                // (50, 50) leaves pointerPosition_ at (10, 10), while the touch itself moves on.
                if (!pointerPressed_) {
                    pointerPressed_ = true;
                    pointerPosition_ = e.pos;
                }
                break;
            case Event::Move:
                if (it != touches_.end()) it->position = e.pos;
                if (!pointerPressed_) pointerPosition_ = e.pos;
                break;
            case Event::Up:
                if (it != touches_.end()) {
                    it->position = e.pos;
                    // The touch is only marked here and erased by the next latch, so one that goes
                    // down and up between two latches is still seen for a frame, with both flags
                    // set.
                    it->ended = true;
                }
                break;
            case Event::KeyDown:
                // A repeated KeyDown on a held key isn't a new press. A key pressed and released
                // between two latches ends up pressed but not held.
                if (!held_[size_t(e.key)]) pressed_[size_t(e.key)] = true;
                held_[size_t(e.key)] = true;
                break;
            case Event::KeyUp:
                held_[size_t(e.key)] = false;
                break;
        }
    }
    events_.clear();
}

}  // namespace engine
