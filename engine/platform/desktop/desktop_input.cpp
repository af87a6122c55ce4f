/*
 * Turns SDL events into touches, keys and named axes on an Input. handle() passes pointer and key
 * changes on at once, but stores stick movements in pads_, and endEvents() merges those with the
 * held keys into axis values. A frame therefore handles its events first and calls endEvents()
 * after them. pads_ owns the open controllers, while keys_ and mouseDown_ remember what was
 * reported as held, so that presses and releases reach Input in pairs.
 */
#include "engine/platform/desktop/desktop_input.h"

#include <cmath>

namespace engine {

DesktopInput::~DesktopInput() {
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

void DesktopInput::openControllers() {
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // SDL returns an already open controller again with its reference count raised, so
            // this close gives back the extra reference and the stored pad keeps working.
            if (pads_.count(id))
                SDL_GameControllerClose(c);
            else
                pads_[id].controller = c;
        }
    }
}

Key DesktopInput::keyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_a:
            return Key::A;
        case SDLK_d:
            return Key::D;
        case SDLK_w:
            return Key::W;
        case SDLK_s:
            return Key::S;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Enter;
        // Both Enter keys share one slot in keys_, so pressing the second while the first is held
        // sends no further keyDown.
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_p:
            return Key::P;
        case SDLK_m:
            return Key::M;
        case SDLK_z:
            return Key::Z;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::Unknown;
    }
}

// Touch 1 with finger 2 gives (1 << 40 | 2) + 1 = 1099511627779. Adding 1 keeps touch 0, finger 0
// off kMouseId, and with at most 60 bits filled it cannot overflow.
int64_t DesktopInput::fingerId(SDL_TouchID touch, SDL_FingerID finger) {
    // Positive and above the mouse's id; the device in the high bits, the finger in the low.
    uint64_t v = (uint64_t(touch) & 0xFFFFFu) << 40 | (uint64_t(finger) & 0xFFFFFFFFFFu);
    return int64_t(v & 0x7FFFFFFFFFFFFFFFull) + 1;
}

float DesktopInput::stick(Sint16 raw) {
    // Sint16 reaches one step further on the negative side, so each side has its own divisor and
    // both ends come out at exactly 1 in size.
    float v = raw < 0 ? float(raw) / 32768.f : float(raw) / 32767.f;
    float a = std::fabs(v);
    if (a < kStickDeadZone) return 0.f;
    // Rescaled so that the value grows from 0 at the edge of the dead zone.
    float s = (a - kStickDeadZone) / (1.f - kStickDeadZone);
    // A lean of -0.6 becomes (0.6 - 0.2) / 0.8 = 0.5 and gets its sign back as -0.5.
    return std::copysign(s > 1.f ? 1.f : s, v);
}

void DesktopInput::releaseEverything() {
    if (mouseDown_) {
        // A focus event carries no position, so the touch ends where Input last had the pointer.
        in_.touchUp(kMouseId, in_.pointerPosition());
        mouseDown_ = false;
    }
    for (size_t k = 0; k < size_t(Key::Count); ++k) {
        if (keys_[k]) in_.keyUp(Key(k));
        keys_[k] = false;
    }
    // The axes themselves are written by the next endEvents(); a pad counts again once it sends
    // another axis event.
    for (auto& [id, pad] : pads_) pad.lx = pad.rx = pad.ry = 0;
}

void DesktopInput::handle(const SDL_Event& e, Vec2 window, Vec2 drawable) {
    // In an 800x600 window with a 1600x1200 surface, a click at (100, 50) becomes (200, 1100):
    // scaled by 2, then flipped. A window size of zero falls back to scale 1 instead of dividing
    // by zero.
    auto toPixels = [&](float x, float y) {
        float sx = window.x > 0 ? drawable.x / window.x : 1.f;
        float sy = window.y > 0 ? drawable.y / window.y : 1.f;
        return Vec2{x * sx, drawable.y - y * sy};
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; they are taken as touches below.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A second press with no release between ends the old touch first, so Input does not
            // get two downs in a row for the mouse.
            if (mouseDown_) in_.touchUp(kMouseId, toPixels(float(e.button.x), float(e.button.y)));
            in_.touchDown(kMouseId, toPixels(float(e.button.x), float(e.button.y)));
            mouseDown_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            in_.touchMove(kMouseId, toPixels(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            in_.touchUp(kMouseId, toPixels(float(e.button.x), float(e.button.y)));
            mouseDown_ = false;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            Vec2 p{e.tfinger.x * drawable.x, (1.f - e.tfinger.y) * drawable.y};
            int64_t id = fingerId(e.tfinger.touchId, e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                in_.touchDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                in_.touchMove(id, p);
            else
                in_.touchUp(id, p);
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            Key k = keyOf(e.key.keysym.sym);
            if (k == Key::Unknown || keys_[size_t(k)]) break;
            keys_[size_t(k)] = true;
            in_.keyDown(k);
            if (k == Key::Space) in_.tapJoystick("Horizontal2");
            break;
        }
        case SDL_KEYUP: {
            Key k = keyOf(e.key.keysym.sym);
            if (k == Key::Unknown || !keys_[size_t(k)]) break;
            keys_[size_t(k)] = false;
            in_.keyUp(k);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys and buttons let go while the window is away would otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseEverything();
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is an index into SDL's device list, while the removed and axis events
            // carry the instance id, so pads_ is keyed by the id looked up below.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (pads_.count(id))
                    SDL_GameControllerClose(c);
                else
                    pads_[id].controller = c;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (auto it = pads_.find(e.caxis.which); it != pads_.end()) {
                Pad& p = it->second;
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        p.lx = stick(e.caxis.value);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        p.rx = stick(e.caxis.value);
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        p.ry = -stick(e.caxis.value);
                        break;  // SDL's y points down
                    default:
                        break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) in_.tapJoystick("Horizontal2");
            break;
        default:
            break;
    }
}

void DesktopInput::endEvents() {
    // Opposite keys cancel: D with the left arrow gives 1 - 1 = 0, which then counts as no key and
    // leaves the axis to the gamepad.
    float keysH = float((keys_[size_t(Key::D)] || keys_[size_t(Key::Right)]) ? 1 : 0) -
                  float((keys_[size_t(Key::A)] || keys_[size_t(Key::Left)]) ? 1 : 0);
    float padH = 0, rx = 0, ry = 0;
    for (auto& [id, p] : pads_) {
        if (padH == 0) padH = p.lx;
        // Both right stick values come from one pad, the first by instance id that leans, so two
        // pads are not mixed into one aim.
        if (rx == 0 && ry == 0) {
            rx = p.rx;
            ry = p.ry;
        }
    }
    float h = keysH != 0 ? keysH : padH;
    // Only changes are written, so that a value set elsewhere is not overwritten every frame.
    if (h != lastH_) in_.setAxis("Horizontal", lastH_ = h);
    if (rx != lastH2_) in_.setAxis("Horizontal2", lastH2_ = rx);
    if (ry != lastV2_) in_.setAxis("Vertical2", lastV2_ = ry);
}

}  // namespace engine
