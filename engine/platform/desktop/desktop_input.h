// Desktop input: SDL events into the engine's Input. The mouse is the primary pointer (a touch
// with its own id while the left button is down), touches keep their finger ids, keys are
// mapped to engine keys, and game controllers come through SDL's game controller API.
// Positions are pixels of the drawing surface with the origin at the bottom-left, y up.
//
// The same named axes as the on-screen joysticks come from keys and gamepads:
//   "Horizontal"               A/D or the arrow keys, or a gamepad's left stick
//   "Horizontal2", "Vertical2" a gamepad's right stick (the knob of the right joystick)
//   a tap on the right joystick (a jump): Space or a gamepad's A button
// A mouse drag on the right joystick's area aims like a thumb, since the mouse is a pointer.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class DesktopInput {
public:
    static constexpr int64_t kMouseId = 0;
    // How far a gamepad stick must lean before it counts, as a fraction of its range.
    static constexpr float kStickDeadZone = 0.2f;

    explicit DesktopInput(Input& input) : in_(input) {}
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // Opens the game controllers already plugged in (SDL_INIT_GAMECONTROLLER must be on).
    void openControllers();
    // One event. window: the window's size in SDL's window coordinates; drawable: the drawing
    // surface's size in pixels (they differ on high-density screens).
    void handle(const SDL_Event& e, Vec2 window, Vec2 drawable);
    // After the events of a frame: writes the axes that keys and gamepads hold.
    void endEvents();

    // Finger id for the engine: distinct per touch device and finger, never the mouse's.
    static int64_t fingerId(SDL_TouchID touch, SDL_FingerID finger);
    static Key keyOf(SDL_Keycode k);

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        float lx = 0, rx = 0, ry = 0;
    };
    void releaseEverything();
    static float stick(Sint16 raw);

    Input& in_;
    std::map<SDL_JoystickID, Pad> pads_;
    bool mouseDown_ = false;
    bool keys_[size_t(Key::Count)] = {};
    float lastH_ = 0, lastH2_ = 0, lastV2_ = 0;
};

}  // namespace engine
