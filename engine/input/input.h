// Input of one frame: the primary pointer, touches, keys and named axes.
// Screen positions are in pixels with the origin at the bottom-left corner, y up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/text_map.h"

namespace engine {

enum class Key : uint8_t { Unknown, Left, Right, Up, Down, A, D, W, S, Space, Escape, Enter, P, M, Z, F11, Count };

// One event of the platform's side of Input, as given: what a session's recording keeps and
// its replay gives again (engine/replay).
struct InputEvent {
    enum Kind : uint8_t { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Axis, Tap } kind;
    int64_t id = 0;  // a touch's id
    Vec2 position;   // a touch's position
    Key key = Key::Unknown;
    std::string_view name;  // an axis's name, or the joystick a tap is for
    float value = 0;        // an axis's value
};

// Told of every event the platform's side is given, in order.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void inputEvent(const InputEvent& e) = 0;
};

struct Touch {
    int64_t id = 0;
    Vec2 position;
    Vec2 startPosition;
    bool began = false;  // went down in this frame
    bool ended = false;  // went up in this frame (reported once, then dropped)
};

class Input {
public:
    // ---- the platform's side: events may arrive at any time between frames ----
    void touchDown(int64_t id, Vec2 pos);
    void touchMove(int64_t id, Vec2 pos);
    void touchUp(int64_t id, Vec2 pos);
    void keyDown(Key k);
    void keyUp(Key k);
    // Named axes are written by the joystick facility (or a script) before the game reads them.
    // A value set here stands for an outside source (keys, a gamepad's stick, a script) and is
    // kept until changed; an on-screen joystick that reports the same axis turns it into a
    // knob position, so the game sees the same thing as from a thumb.
    void setAxis(std::string_view name, float value);
    // Asks the on-screen joystick of that name (its object's name or one of its axes) for a
    // tap: held for one frame with the knob on its base, then released.
    void tapJoystick(std::string_view name);
    // Any of the above, by its description.
    void apply(const InputEvent& e);
    // Start of a frame: events since the last frame become this frame's input.
    void latch();
    // The one listener (null: none).
    void setListener(InputListener* listener) { listener_ = listener; }

    // ---- the game's side ----
    // The primary pointer went down in this frame (a mouse button or a new touch).
    bool pointerPressed() const { return pointerPressed_ && !captured_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    const std::vector<Touch>& touches() const { return captured_ ? noTouches_ : touches_; }
    bool keyHeld(Key k) const { return held_[size_t(k)] && !captured_; }
    bool keyPressed(Key k) const { return pressed_[size_t(k)] && !captured_; }
    // 0 when the axis is centred, released or unknown.
    float axis(std::string_view name) const;

    // ---- the on-screen joysticks' side (engine/controls/joystick.h) ----
    // The value last given to setAxis (0 when never set), whatever a joystick reports.
    float externalAxis(std::string_view name) const;
    // A joystick's report for this frame; it hides the setAxis value of that name until the
    // next latch.
    void setStickAxis(std::string_view name, float value);
    // The joystick taps asked for since the previous frame (valid until the next latch).
    const std::vector<std::string>& joystickTaps() const { return taps_; }

    // ---- capture: a full-screen overlay (a video) takes the input while it is shown ----
    // While captured, the game's side above sees no press, no touch, no key and centred axes;
    // the overlay reads the raw values below.
    void setCaptured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }
    bool rawPointerPressed() const { return pointerPressed_; }
    bool rawKeyPressed(Key k) const { return pressed_[size_t(k)]; }

private:
    struct Event {
        enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        int64_t id;
        Vec2 pos;
        Key key;
    };
    std::vector<Event> events_;
    std::vector<Touch> touches_;
    std::array<bool, size_t(Key::Count)> held_{};
    std::array<bool, size_t(Key::Count)> pressed_{};
    // A joystick's report and the frame it was made in: the entries stay from frame to frame
    // (the same axes report every frame), a report counts only in the frame it was made.
    struct StickValue {
        float value = 0.f;
        uint64_t frame = 0;
    };
    // Looked up by any text without building a string (the axes are read every frame).
    TextMap<float> axes_;
    TextMap<StickValue> stickAxes_;
    uint64_t latchCount_ = 1;
    std::vector<std::string> pendingTaps_;
    std::vector<std::string> taps_;
    bool pointerPressed_ = false;
    Vec2 pointerPosition_;
    bool captured_ = false;
    std::vector<Touch> noTouches_;
    InputListener* listener_ = nullptr;
    void tell(const InputEvent& e) {
        if (listener_) listener_->inputEvent(e);
    }
};

}  // namespace engine
