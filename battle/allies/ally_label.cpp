/*
 * Fades a name out by age and keeps it readable on the screen. An update ages the label, shifts it
 * back inside the screen's sides, then compares its screen box with those of other labels and
 * gives way to a newer one. The shift comes first, so that the comparison uses the place where the
 * name is drawn. The outcome is one factor, shown_, which apply() multiplies into the alphas
 * remembered at the start.
 */
#include "battle/allies/ally_label.h"

#include <algorithm>
#include <cmath>

#include "battle/screen_sized.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(AllyLabel)

namespace {
// A name's box where its object carries no plate: its letters' width per character of height.
constexpr float kLetterWidth = 0.62f;
}  // namespace

void AllyLabel::onStart() {
    if (Text* t = object().getComponent<Text>()) textColor_ = t->color;
    if (SpriteRenderer* plate = object().getComponentInChildren<SpriteRenderer>()) plateColor_ = plate->color;
}

bool AllyLabel::screenBox(Vec2& low, Vec2& high) {
    ObjectRef camObj = world().mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    if (!cam) return false;
    ObjectRef o = object();
    // At the size it is drawn (a name may be scaled to keep its size on the screen).
    Vec2 half{0.5f, 0.3f};
    Vec3 scale = o.lossyScale();
    if (SpriteRenderer* plate = o.getComponentInChildren<SpriteRenderer>()) {
        half = {plate->size.x * 0.5f, plate->size.y * 0.5f};
        scale = plate->object().lossyScale();
    } else if (Text* t = o.getComponent<Text>()) {
        // Half the estimated width: "HUNTER" at size 1 gives 6 * 1 * 0.62 * 0.5 = 1.86 units
        // before scaling.
        half = {float(t->text.size()) * t->size * kLetterWidth * 0.5f, t->size * 0.5f};
    }
    half = {half.x * std::fabs(scale.x), half.y * std::fabs(scale.y)};
    const Vec3 c = o.position();
    const Vec3 a = cam->worldToScreenPoint(c - Vec3{half.x, half.y, 0});
    const Vec3 b = cam->worldToScreenPoint(c + Vec3{half.x, half.y, 0});
    low = {std::min(a.x, b.x), std::min(a.y, b.y)};
    high = {std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
}

void AllyLabel::keepInView() {
    auto* sized = object().getComponent<ScreenSized>();
    if (!sized) return;
    // Last frame's shift is cleared before measuring; with it left in, a name already moved inside
    // would seem to need no shift and would jump back out.
    sized->shift = {};
    sized->apply();
    Vec2 low, high;
    if (!screenBox(low, high)) return;
    const float width = world().screenSize().x;
    // A name wider than the screen stays centred on its ally.
    if (high.x - low.x > width) return;
    // On a screen 1280 wide, a box starting at -30 gives +30 and one ending at 1300 gives -20.
    const float dx = low.x < 0.f ? -low.x : (high.x > width ? width - high.x : 0.f);
    if (dx == 0.f) return;
    Camera* cam = camera_.get(world().mainCamera());
    const Vec3 at = object().position();
    const float perUnit =
        std::fabs(cam->worldToScreenPoint(at + Vec3{0.5f, 0, 0}).x - cam->worldToScreenPoint(at - Vec3{0.5f, 0, 0}).x);
    if (!(perUnit > 0.f)) return;
    ObjectRef parent = object().parent();
    const float parentScale = parent ? std::fabs(parent.lossyScale().x) : 1.f;
    if (!(parentScale > 0.f)) return;
    // From pixels to world units to the parent's units: 30 pixels at 60 per unit under a parent
    // scaled by 2 make a shift of 0.25.
    sized->shift = {dx / perUnit / parentScale, 0, 0};
    sized->apply();
}

void AllyLabel::onUpdate(float dt) {
    age_ += dt;
    keepInView();
    // A newer name over this one takes its place at once.
    Vec2 low, high;
    if (age_ < showSeconds && screenBox(low, high)) {
        for (Component* c : world().componentsOf<AllyLabel>()) {
            auto* other = static_cast<AllyLabel*>(c);
            if (other == this || other->removing() || !other->object().activeInHierarchy()) continue;
            // Newer: arrived later (or in the same frame step, in the higher slot).
            const bool newer = other->age_ < age_ || (other->age_ == age_ && other->id().index > id().index);
            // A name already faded out no longer displaces an older one.
            if (world().isAsset(other->object().id()) || !newer || other->shown_ <= 0.f) continue;
            Vec2 olow, ohigh;
            if (!other->screenBox(olow, ohigh)) continue;
            if (low.x < ohigh.x && olow.x < high.x && low.y < ohigh.y && olow.y < high.y) {
                // The age jumps to the end of the fade, so the lines below put the name away in
                // this same update.
                age_ = showSeconds + fadeSeconds;
                break;
            }
        }
    }
    // With 4 and 1 seconds, an age of 4.25 gives a fade of 0.25 and leaves 0.75 shown; a fade time
    // of zero cuts straight from full to gone.
    const float fade = fadeSeconds > 0.f ? (age_ - showSeconds) / fadeSeconds : (age_ >= showSeconds ? 1.f : 0.f);
    shown_ = 1.f - std::clamp(fade, 0.f, 1.f);
    apply();
    if (shown_ <= 0.f) object().setActive(false);
}

void AllyLabel::apply() {
    ObjectRef o = object();
    if (Text* t = o.getComponent<Text>()) t->color.a = textColor_.a * shown_;
    if (SpriteRenderer* plate = o.getComponentInChildren<SpriteRenderer>()) plate->color.a = plateColor_.a * shown_;
}
