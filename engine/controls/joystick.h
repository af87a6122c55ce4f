// On-screen joysticks: a screen-space rectangle (UiRect, pixels) that owns the finger that
// started on it and turns it into named axes in -1..1, with a visible base and knob.
//
// Scene set-up (all objects on a ScreenLayer, so world units are pixels):
//   the joystick object: UiRect + Joystick; the rectangle is where a finger may start
//   base:  follows the point where the finger landed; back at its rest place when released
//   knob:  follows the finger, at most travel x fullDrag from the base
//   held:  active only while the joystick is held (make it a child of the knob to mark the
//          finger; its distance to the base tells a tap from a drag)
//   ring, drawnKnob (optional): what the player sees of the base and the knob, such as
//          children of theirs with the pictures (radii ringRadius and knobRadius). The ring is
//          drawn at the base, moved no more than it takes to keep it whole on the screen (a
//          finger that lands near an edge); the drawn knob follows the knob but stays within
//          the ring. The base and the knob themselves keep the drag's full travel for the axes
//          and for whoever measures the drag between them. With restRingRadius set, the ring
//          and the drawn knob are drawn that much smaller while no finger holds the joystick (a
//          small mark at the rest place), and grow to their full size where a finger lands.
//
// Screen sizes: with referenceHeight set, the base and knob are drawn at their set size, and the
// base rests at its set place, on a screen that many pixels high; on other screens both scale
// with the screen's height, as the drag length does. The set place is measured from the point
// restAnchor of the rectangle (0..1 of its size: (0, 0) its lower-left corner, (1, 0) its
// lower-right one), so that a stick can keep its distance from either side of the screen.
//
// Values: the axes report (knob - base) / fullDrag, length at most 1, 0 when centred or
// released, and 0 while the knob is closer to the base than the dead zone. fullDrag 0 means a
// screen height / 2.7. The dead zone is in points (World::pixelRatio), so that it is the same
// size to the finger on every screen; past it the value is not rescaled.
//
// Other sources: a value given to Input::setAxis for one of the joystick's axes (keys, a
// gamepad's stick, a script line "axis NAME VALUE") holds the joystick with the knob at
// base + value x fullDrag while it is non-zero; Input::tapJoystick holds it for one frame with
// the knob on the base. A finger on the rectangle wins over both.
//
// Sharing the screen with buttons: with yieldTo set to a tag, a finger that lands on a collider
// of that tag (the nearest hit of a ray from the main camera, as buttons are tapped) is left to
// it, so a tap on a button never also holds, aims or taps the joystick.
//
// hidden: the joystick is out of sight and out of use while it stays findable (a screen drawn
// over the game, such as the death screen): it lets go, takes no finger, tap or outside value,
// reports 0, and its base and knob are moved out of view; it comes back at its rest place.
//
// The joysticks run in every frame right after the input is latched, before any frame step,
// so the game reads this frame's values.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;
class Input;

class Joystick : public Component {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis;  // empty: the joystick reports no vertical axis
    ObjectRef base;
    ObjectRef knob;
    ObjectRef held;
    ObjectRef ring;
    ObjectRef drawnKnob;
    float ringRadius = 0.f;        // pixels at referenceHeight (scaled like the base); 0: no ring
    float knobRadius = 0.f;        // the drawn knob's, likewise
    float restRingRadius = 0.f;    // the ring's while no finger holds it; 0: ringRadius
    Vec2 restAnchor;               // the point of the rectangle the base's rest is measured from
    float fullDrag = 0.f;          // pixels of drag for a value of 1; 0: screen height / 2.7
    float travel = 1.2f;           // how far the knob may leave the base, in full drags
    float deadZone = 0.f;          // points of drag that still report 0
    bool floating = true;          // the base jumps to where the finger lands
    std::string yieldTo;           // a finger that lands on a collider with this tag is not taken
    float yieldRayLength = 100.f;  // how far the ray for yieldTo reaches (scene units)
    bool hidden = false;
    float referenceHeight = 0.f;  // pixels; 0: the base and knob keep their size on every screen

    bool isHeld() const { return mode_ != Mode::Released; }
    // The radius the ring is drawn with now (pixels on this screen): small at rest, full under
    // a finger.
    float drawnRingRadius() const;
    // This frame's value (what the axes report).
    Vec2 value() const { return value_; }
    // Whether a finger holds the joystick, and which touch id it is.
    bool heldByFinger() const { return mode_ == Mode::Finger; }
    int64_t finger() const { return finger_; }
    float fullDragPixels() const;

    void onCreate() override;
    void onRemove() override;

    // One frame of every joystick of the world (the world's input hook).
    static void updateAll(World& world);

    static void describe(Describe<Joystick>& d) {
        d.field("horizontalAxis", &Joystick::horizontalAxis)
            .field("verticalAxis", &Joystick::verticalAxis)
            .field("base", &Joystick::base)
            .field("knob", &Joystick::knob)
            .field("held", &Joystick::held)
            .field("ring", &Joystick::ring)
            .field("drawnKnob", &Joystick::drawnKnob)
            .field("ringRadius", &Joystick::ringRadius)
            .field("knobRadius", &Joystick::knobRadius)
            .field("restRingRadius", &Joystick::restRingRadius)
            .field("restAnchor", &Joystick::restAnchor)
            .field("fullDrag", &Joystick::fullDrag)
            .field("travel", &Joystick::travel)
            .field("deadZone", &Joystick::deadZone)
            .field("floating", &Joystick::floating)
            .field("yieldTo", &Joystick::yieldTo)
            .field("yieldRayLength", &Joystick::yieldRayLength)
            .field("hidden", &Joystick::hidden)
            .field("referenceHeight", &Joystick::referenceHeight);
    }

private:
    enum class Mode { Released, Finger, Tap, Driven };
    bool answersTo(const std::string& name) const;
    void captureRest();
    void hold(Mode m, Vec2 basePoint);
    void release();
    void placeKnob(Vec2 point);
    void placeLooks();
    Vec2 basePoint() const;
    void report(Input& in);
    bool yields(Vec2 screenPoint) const;
    Vec3 restPlace() const;
    void fitScreen(Vec2 screen);
    void updateHidden();

    Mode mode_ = Mode::Released;
    int64_t finger_ = -1;
    bool releaseNext_ = false;  // a tap, or a finger that went up in the frame it came down
    bool restKnown_ = false;
    bool wasHidden_ = false;
    Vec3 baseRest_;                                      // the base's local position when released, at referenceHeight
    Vec3 baseScale_, knobScale_;                         // their local scales at referenceHeight
    Vec3 ringScale_{1, 1, 1}, drawnKnobScale_{1, 1, 1};  // the pictures' own local scales
    float screenScale_ = 1.f;
    Vec2 knobOffset_;  // knob - base while held
    Vec2 value_;
    // The rectangle's placement as last laid out; it is laid out again only when it changes
    // (the hero sizes the rectangles when it starts, and the window may be resized).
    bool laidOut_ = false;
    Vec2 lastSize_, lastAnchor_, lastAnchored_, lastPivot_, lastScreen_;
    ScreenInsets lastInsets_;
};

}  // namespace engine
