#include "engine/controls/joystick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

namespace engine {

ENGINE_COMPONENT(Joystick)

namespace {
Vec2 xy(Vec3 v) {
    return {v.x, v.y};
}

Vec2 clampLength(Vec2 v, float maxLen) {
    float len = v.length();
    if (len > maxLen && len > 0.f) return v * (maxLen / len);
    return v;
}

// How far a hidden joystick's base and knob are moved out of view (pixels below the screen).
constexpr float kOutOfView = 100000.f;
}  // namespace

void Joystick::onCreate() {
    world().setInputHook("joysticks", &Joystick::updateAll);
}

void Joystick::onRemove() {
    if (isHeld()) release();
}

float Joystick::fullDragPixels() const {
    if (fullDrag > 0.f) return fullDrag;
    float h = world().screenSize().y / 2.7f;
    return h > 0.f ? h : 1.f;
}

bool Joystick::answersTo(const std::string& name) const {
    if (name.empty()) return false;
    return name == horizontalAxis || name == verticalAxis || name == object().name();
}

void Joystick::captureRest() {
    if (restKnown_) return;
    restKnown_ = true;
    if (base) {
        baseRest_ = base.localPosition();
        baseScale_ = base.localScale();
    }
    if (knob) knobScale_ = knob.localScale();
    if (ring) ringScale_ = ring.localScale();
    if (drawnKnob) drawnKnobScale_ = drawnKnob.localScale();
    if (held) held.setActive(false);
    release();  // at the rest place, drawn as at rest
}

Vec3 Joystick::restPlace() const {
    Vec3 p{baseRest_.x * screenScale_, baseRest_.y * screenScale_, baseRest_.z};
    if (const auto* rect = object().getComponent<UiRect>()) {
        p.x += (restAnchor.x - rect->pivot.x) * rect->size.x;
        p.y += (restAnchor.y - rect->pivot.y) * rect->size.y;
    }
    return p;
}

float Joystick::drawnRingRadius() const {
    const bool small = mode_ != Mode::Finger && restRingRadius > 0.f;
    return (small ? restRingRadius : ringRadius) * screenScale_;
}

void Joystick::fitScreen(Vec2 screen) {
    if (referenceHeight <= 0.f || screen.y <= 0.f) return;
    screenScale_ = screen.y / referenceHeight;
    auto scaled = [&](Vec3 s) { return Vec3{s.x * screenScale_, s.y * screenScale_, s.z}; };
    if (base) base.setLocalScale(scaled(baseScale_));
    if (knob) knob.setLocalScale(scaled(knobScale_));
    if (mode_ == Mode::Released && !hidden) release();
}

Vec2 Joystick::basePoint() const {
    return xy(base ? base.position() : object().position());
}

void Joystick::hold(Mode m, Vec2 point) {
    mode_ = m;
    releaseNext_ = false;
    if (base) {
        if (m == Mode::Finger && floating) {
            Vec3 p = base.position();
            base.setPosition({point.x, point.y, p.z});
        } else {
            base.setLocalPosition(restPlace());
        }
    }
    if (held) held.setActive(true);
    placeKnob(basePoint());
}

void Joystick::release() {
    mode_ = Mode::Released;
    finger_ = -1;
    releaseNext_ = false;
    if (base) base.setLocalPosition(restPlace());
    if (held) held.setActive(false);
    placeKnob(basePoint());
}

void Joystick::placeKnob(Vec2 point) {
    Vec2 b = basePoint();
    knobOffset_ = clampLength(point - b, travel * fullDragPixels());
    if (knob) {
        Vec3 k = knob.position();
        knob.setPosition({b.x + knobOffset_.x, b.y + knobOffset_.y, k.z});
    }
    placeLooks();
}

void Joystick::placeLooks() {
    if (!ring && !drawnKnob) return;
    Vec2 centre = basePoint();
    const float r = drawnRingRadius();
    // The pictures are drawn at the ring's size now: smaller at rest, full under a finger.
    const float shrink = ringRadius > 0.f ? r / (ringRadius * screenScale_) : 1.f;
    // Out of view when hidden; otherwise whole on the screen, as far as the screen is large.
    if (!hidden && r > 0.f) {
        Vec2 screen = world().screenSize();
        auto keepIn = [r](float v, float extent) {
            return extent >= 2.f * r ? std::clamp(v, r, extent - r) : 0.5f * extent;
        };
        centre = {keepIn(centre.x, screen.x), keepIn(centre.y, screen.y)};
    }
    auto shrunk = [shrink](Vec3 s) { return Vec3{s.x * shrink, s.y * shrink, s.z}; };
    if (ring) {
        Vec3 p = ring.position();
        ring.setPosition({centre.x, centre.y, p.z});
        ring.setLocalScale(shrunk(ringScale_));
    }
    if (drawnKnob) {
        float reach = std::max(0.f, ringRadius - knobRadius) * screenScale_ * shrink;
        Vec2 k = centre + (r > 0.f ? clampLength(knobOffset_, reach) : knobOffset_);
        Vec3 p = drawnKnob.position();
        drawnKnob.setPosition({k.x, k.y, p.z});
        drawnKnob.setLocalScale(shrunk(drawnKnobScale_));
    }
}

bool Joystick::yields(Vec2 screenPoint) const {
    if (yieldTo.empty()) return false;
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camObj.getComponent<Camera>() : nullptr;
    if (!cam) return false;
    Vec3 origin, dir;
    cam->screenPointToRay(screenPoint, origin, dir);
    auto hit = physics::raycast(world(), origin, dir, yieldRayLength);
    return hit && hit->collider && hit->collider->object().tag() == yieldTo;
}

void Joystick::updateHidden() {
    if (hidden && !wasHidden_) {
        release();
        if (base) base.setLocalPosition(restPlace() + Vec3{0, -kOutOfView, 0});
        placeKnob(basePoint());
    } else if (!hidden && wasHidden_) {
        release();
    }
    wasHidden_ = hidden;
}

void Joystick::report(Input& in) {
    value_ = {};
    // The dead zone is measured where the knob stands, whatever holds it, so that a stick held
    // a hair off-centre by a script or a gamepad reports nothing either.
    bool outside = knobOffset_.length() >= deadZone * world().pixelRatio();
    if (mode_ == Mode::Driven && outside) {
        value_ = clampLength(
            {in.externalAxis(horizontalAxis), verticalAxis.empty() ? 0.f : in.externalAxis(verticalAxis)}, 1.f);
    } else if (mode_ != Mode::Released && mode_ != Mode::Driven && outside) {
        value_ = clampLength(knobOffset_ * (1.f / fullDragPixels()), 1.f);
    }
    if (!verticalAxis.empty())
        in.setStickAxis(verticalAxis, value_.y);
    else
        value_.y = 0.f;
    in.setStickAxis(horizontalAxis, value_.x);
}

void Joystick::updateAll(World& world) {
    Input& in = world.input();
    // Kept from frame to frame so that a frame allocates nothing (this runs every frame and
    // never re-enters itself).
    static thread_local std::vector<Joystick*> sticks;
    static thread_local std::vector<int64_t> owned;
    sticks.clear();
    owned.clear();
    for (Component* c : world.componentsOf<Joystick>()) {
        auto* j = static_cast<Joystick*>(c);
        if (j->removing()) continue;
        if (!j->object().activeInHierarchy()) {
            // A hidden joystick lets go; its axes fall back to their outside values.
            if (j->isHeld()) j->release();
            j->value_ = {};
            continue;
        }
        sticks.push_back(j);
    }
    for (Joystick* j : sticks)
        if (j->mode_ == Mode::Finger) owned.push_back(j->finger_);

    for (Joystick* j : sticks) {
        j->captureRest();
        // Removals wait for the end of the frame, so the rectangle stays for the whole round.
        auto* rect = j->object().getComponent<UiRect>();
        if (rect) {
            Vec2 screen = world.screenSize();
            ScreenInsets insets = world.safeArea();
            if (!j->laidOut_ || rect->size != j->lastSize_ || rect->anchor != j->lastAnchor_ ||
                rect->anchoredPosition != j->lastAnchored_ || rect->pivot != j->lastPivot_ ||
                screen != j->lastScreen_ || !(insets == j->lastInsets_)) {
                rect->layout();
                j->laidOut_ = true;
                j->lastSize_ = rect->size;
                j->lastAnchor_ = rect->anchor;
                j->lastAnchored_ = rect->anchoredPosition;
                j->lastPivot_ = rect->pivot;
                j->lastScreen_ = screen;
                j->lastInsets_ = insets;
                j->fitScreen(screen);
            }
        }
        j->updateHidden();
        if (j->hidden) {
            j->report(in);
            continue;
        }
        if (j->releaseNext_) j->release();

        // The finger that holds the joystick drags the knob until it goes up.
        if (j->mode_ == Mode::Finger) {
            const auto& ts = in.touches();
            auto t = std::find_if(ts.begin(), ts.end(), [&](const Touch& x) { return x.id == j->finger_; });
            if (t == ts.end()) {
                j->release();
            } else {
                j->placeKnob(t->position);
                if (t->ended) j->release();
            }
        }
        // A finger that comes down on the rectangle takes a free joystick (or one held by
        // keys, a gamepad or a script).
        if (j->mode_ != Mode::Finger && rect) {
            for (const Touch& t : in.touches()) {
                if (!t.began || std::find(owned.begin(), owned.end(), t.id) != owned.end()) continue;
                if (!rect->contains(t.startPosition)) continue;
                // A finger on a button is the button's.
                if (j->yields(t.startPosition)) continue;
                j->hold(Mode::Finger, t.startPosition);
                j->finger_ = t.id;
                owned.push_back(t.id);
                j->placeKnob(t.position);
                // Down and up between two frames: held for this frame, released in the next.
                if (t.ended) j->releaseNext_ = true;
                break;
            }
        }
        if (j->mode_ != Mode::Finger) {
            const auto& taps = in.joystickTaps();
            if (std::any_of(taps.begin(), taps.end(), [&](const std::string& n) { return j->answersTo(n); })) {
                j->hold(Mode::Tap, {});
                j->releaseNext_ = true;
            }
        }
        if (j->mode_ == Mode::Released || j->mode_ == Mode::Driven) {
            Vec2 v{in.externalAxis(j->horizontalAxis),
                   j->verticalAxis.empty() ? 0.f : in.externalAxis(j->verticalAxis)};
            if (v.x != 0.f || v.y != 0.f) {
                if (j->mode_ != Mode::Driven) j->hold(Mode::Driven, {});
                j->placeKnob(j->basePoint() + clampLength(v, 1.f) * j->fullDragPixels());
            } else if (j->mode_ == Mode::Driven) {
                j->release();
            }
        }
        j->report(in);
    }
}

}  // namespace engine
