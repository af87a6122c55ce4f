/*
 * Plays an animation controller on an object and the children its tracks name. A step adds the
 * elapsed time, takes at most one transition and then writes the current state's tracks onto their
 * targets. Game code only sets parameters, which wait in two maps until a step tests them. A
 * changed controller name is noticed by the next load(), which drops the old tables so that the
 * following step runs begin() again. begin() records each target's rest pose, and later values are
 * worked out from that pose rather than from the previous frame, so motions do not add up over
 * time.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/anim/anim_controller.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"

namespace engine {

ENGINE_COMPONENT(Animator)

namespace {
// Game code mirrors figures by the sign of their local scale x; a scale motion keeps it.
float mirrored(float restX, float factor, float currentX) {
    // With restX -2, factor 1.5 and currentX 0.7 this gives 3: the rest pose's own sign is dropped
    // and the current one counts. A current x of 0 is taken as not mirrored.
    float m = std::fabs(restX) * factor;
    return currentX < 0.f ? -m : m;
}
}  // namespace

// Works only when the name differs from the last one loaded, so it can be called on each parameter
// change. A name that gave null is not looked up again until controller changes.
bool Animator::load() {
    if (!loaded_ || loadedName_ != controller) {
        // Must run before ctrl_ and targets_ change, because restore() reads the tracks and rest
        // poses of the old controller.
        if (loaded_ && begun_ && current_ >= 0) restore(current_);
        loaded_ = true;
        loadedName_ = controller;
        ctrl_ = controller.empty() ? nullptr : AnimLibrary::get(controller);
        begun_ = false;
        // With -1 here, the first enter() under the new controller has no earlier state to
        // restore.
        current_ = -1;
        targets_.clear();
        trackTargets_.clear();
        trackSprites_.clear();
        if (ctrl_) {
            // Keep only what the controller declares.
            std::erase_if(bools_, [&](const auto& kv) {
                // Values set while no controller was loaded were stored unchecked, so a name may
                // be undeclared or of the other kind. Values whose name and kind still fit survive
                // a change of controller.
                const AnimParamKind* k = ctrl_->param(kv.first);
                return !k || *k != AnimParamKind::Bool;
            });
            std::erase_if(triggers_, [&](const auto& kv) {
                const AnimParamKind* k = ctrl_->param(kv.first);
                return !k || *k != AnimParamKind::Trigger;
            });
        }
    }
    return ctrl_ != nullptr;
}

const AnimController* Animator::controllerData() {
    return load() ? ctrl_.get() : nullptr;
}

// While a controller is loaded, bools_ and triggers_ hold only parameters it declares with that
// kind (load() drops the others, and new ones are checked), so a name already present is known.
void Animator::setBool(std::string_view name, bool value) {
    // Comes before the lookup, since loading may erase entries.
    const bool checked = load();
    if (auto it = bools_.find(name); it != bools_.end()) {
        it->second = value;
        return;
    }
    if (checked) {
        const AnimParamKind* k = ctrl_->param(name);
        if (!k || *k != AnimParamKind::Bool) return;
    }
    bools_.emplace(std::string(name), value);
}

// Does not call load(), so after a change of controller it reads the old values until something
// else loads. A name that was never set reads as false.
bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// A trigger is a flag, not a counter: set twice before a step, it still fires once.
void Animator::setTrigger(std::string_view name) {
    const bool checked = load();
    if (auto it = triggers_.find(name); it != triggers_.end()) {
        it->second = true;
        return;
    }
    if (checked) {
        const AnimParamKind* k = ctrl_->param(name);
        if (!k || *k != AnimParamKind::Trigger) return;
    }
    triggers_.emplace(std::string(name), true);
}

bool Animator::takeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    // The entry stays with the value false, so the next setTrigger() finds it without building a
    // string or checking its kind.
    it->second = false;
    return true;
}

bool Animator::triggerPending(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

void Animator::onUpdate(float dt) {
    step(dt);
}

Animator::Target* Animator::trackTarget(int stateIndex, size_t track) {
    const int i = trackTargets_[size_t(stateIndex)][track];
    if (i < 0) return nullptr;
    Target& t = targets_[size_t(i)];
    // Covers an object destroyed since begin() as well as a path that was not found, whose entry
    // has an empty obj.
    return t.obj.alive() ? &t : nullptr;
}

// Goes through the tracks of all states, not just the entry state, so that each rest pose is read
// before a track has written to it.
void Animator::begin() {
    begun_ = true;
    targets_.clear();
    for (const AnimState& st : ctrl_->states) {
        for (const AnimTrack& tr : st.tracks) {
            bool known = false;
            for (const Target& t : targets_) known = known || t.path == tr.target;
            // One entry per path: a position and an alpha track on the same child share a rest
            // pose, and a missing child is logged once.
            if (known) continue;
            Target t;
            t.path = tr.target;
            ObjectRef o = object();
            size_t start = 0;
            // For "arm/hand" the first round finds "arm" and moves start to 4, the second finds
            // "hand" and stops. An empty path skips the loop and leaves the object itself.
            while (o && start <= tr.target.size() && !tr.target.empty()) {
                size_t slash = tr.target.find('/', start);
                std::string part =
                    tr.target.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                o = o.findChild(part);
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            if (!o) {
                logWarning("animation controller \"" + ctrl_->name + "\" on '" + object().name() + "': no object '" +
                           tr.target + "' to animate");
            } else {
                t.obj = o;
                t.pos = o.localPosition();
                t.rot = o.localRotation();
                t.scale = o.localScale();
                if (auto* sr = o.getComponent<SpriteRenderer>()) {
                    t.hasSprite = true;
                    t.sprite = sr->sprite;
                    t.alpha = sr->color.a;
                }
            }
            targets_.push_back(std::move(t));
        }
    }
    trackTargets_.assign(ctrl_->states.size(), {});
    trackSprites_.assign(ctrl_->states.size(), {});
    for (size_t si = 0; si < ctrl_->states.size(); ++si) {
        const AnimState& st = ctrl_->states[si];
        for (const AnimTrack& tr : st.tracks) {
            int index = -1;
            for (size_t ti = 0; ti < targets_.size() && index < 0; ++ti)
                if (targets_[ti].path == tr.target) index = int(ti);
            trackTargets_[si].push_back(index);
            // Other kinds of track get an empty list, which keeps the inner index equal to the
            // track's index.
            std::vector<Sprite> frames;
            if (tr.kind == AnimTrack::Sprites)
                for (const std::string& name : tr.sprites) frames.push_back(Sprite::named(name));
            trackSprites_[si].push_back(std::move(frames));
        }
    }
    enter(ctrl_->entry);
}

void Animator::enter(int index) {
    // Without this, a property that only the old state animates would stay at its last value.
    // Re-entering the same state also passes through here and starts from rest.
    if (current_ >= 0) restore(current_);
    current_ = index;
    state = ctrl_->states[size_t(index)].name;
    stateTime = 0.f;
}

void Animator::restore(int index) {
    const auto& tracks = ctrl_->states[size_t(index)].tracks;
    for (size_t k = 0; k < tracks.size(); ++k) {
        const AnimTrack& tr = tracks[k];
        Target* t = trackTarget(index, k);
        if (!t) continue;
        switch (tr.kind) {
            case AnimTrack::Position:
                t->obj.setLocalPosition(t->pos);
                break;
            case AnimTrack::Rotation:
                t->obj.setLocalRotation(t->rot);
                break;
            case AnimTrack::Scale: {
                Vec3 cur = t->obj.localScale();
                t->obj.setLocalScale({mirrored(t->scale.x, 1.f, cur.x), t->scale.y, t->scale.z});
                break;
            }
            case AnimTrack::Sprites:
                if (auto* sr = t->obj.getComponent<SpriteRenderer>()) sr->sprite = t->sprite;
                break;
            case AnimTrack::Alpha:
                if (auto* sr = t->obj.getComponent<SpriteRenderer>()) sr->color.a = t->alpha;
                break;
        }
    }
}

void Animator::apply() {
    const AnimState& st = ctrl_->states[size_t(current_)];
    float t = stateTime;
    // With length 2 and stateTime 5 a looping state is sampled at 1 and any other is held at 2. A
    // loop of length 0 would divide by zero in fmod, so it takes the other branch and stays at 0.
    if (st.loop && st.length > 0.f)
        t = std::fmod(t, st.length);
    else
        t = std::min(t, st.length);
    for (size_t k = 0; k < st.tracks.size(); ++k) {
        const AnimTrack& tr = st.tracks[k];
        Target* target = trackTarget(current_, k);
        if (!target) continue;
        const ObjectRef& obj = target->obj;
        if (tr.kind == AnimTrack::Sprites) {
            if (auto* sr = obj.getComponent<SpriteRenderer>())
                sr->sprite = trackSprites_[size_t(current_)][k][tr.frameAt(t, st.loop)];
            continue;
        }
        const auto v = tr.sample(t);
        switch (tr.kind) {
            case AnimTrack::Position:
                // Position keys are offsets from rest, and scale keys are factors on it (rest y 2
                // with key 1.5 gives 3), while an alpha key replaces the value.
                obj.setLocalPosition(target->pos + Vec3{v[0], v[1], 0});
                break;
            case AnimTrack::Rotation:
                obj.setLocalRotation(target->rot * Quat::fromAxisAngle({0, 0, 1}, v[0]));
                break;
            case AnimTrack::Scale: {
                Vec3 cur = obj.localScale();
                obj.setLocalScale({mirrored(target->scale.x, v[0], cur.x), target->scale.y * v[1], target->scale.z});
                break;
            }
            case AnimTrack::Alpha:
                if (auto* sr = obj.getComponent<SpriteRenderer>()) sr->color.a = v[0];
                break;
            case AnimTrack::Sprites:
                break;
        }
    }
}

void Animator::step(float dt) {
    // Written as a negation so that a NaN dt is refused along with zero and negative ones.
    if (!(dt > 0.f) || !load()) return;
    if (!begun_) begin();
    stateTime += dt;
    // At most one transition per frame: the first in the file that holds.
    for (const AnimTransition& tr : ctrl_->transitions) {
        if (tr.from >= 0 && tr.from != current_) continue;
        // stateTime is not wrapped by looping, so a looping state of length 2 passes this at any
        // moment from 2 seconds on.
        if (tr.atEnd && stateTime < ctrl_->states[size_t(current_)].length) continue;
        bool holds = true, usesTrigger = false;
        for (const AnimCondition& c : tr.when) {
            const AnimParamKind* kind = ctrl_->param(c.param);
            if (kind && *kind == AnimParamKind::Trigger) {
                usesTrigger = true;
                holds = triggerPending(c.param);
            } else {
                holds = getBool(c.param) != c.negate;
            }
            if (!holds) break;
        }
        // Re-entering the current state needs a trigger, or it would restart every frame.
        if (!holds || (tr.to == current_ && !usesTrigger)) continue;
        // Triggers are consumed only once the whole transition holds; one whose other conditions
        // fail stays pending for a later step.
        for (const AnimCondition& c : tr.when) takeTrigger(c.param);
        enter(tr.to);
        break;
    }
    // Runs after the transition, so a newly entered state shows its values at time 0 in this same
    // step.
    apply();
}

}  // namespace engine
