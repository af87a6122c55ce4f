#include "engine/anim/animator.h"

#include <cmath>

#include "engine/anim/anim_controller.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"

namespace engine {

ENGINE_COMPONENT(Animator)

namespace {
template <class T>
void fetchAhead(const std::vector<T>& v) {
    const char* p = reinterpret_cast<const char*>(v.data());
    for (size_t off = 0, n = v.size() * sizeof(T); off < n; off += 64) __builtin_prefetch(p + off);
}
// The same text: names are short, so no library call for the few letters.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
// Game code mirrors figures by the sign of their local scale x; a scale motion keeps it.
float mirrored(float restX, float factor, float currentX) {
    float m = std::fabs(restX) * factor;
    return currentX < 0.f ? -m : m;
}
// The turn about z by that many degrees: Quat::fromAxisAngle({0, 0, 1}, degrees) figure for
// figure, without normalising an axis that is already of unit length.
Quat turnAboutZ(float degrees) {
    const float h = degrees * kDegToRad * 0.5f;
    const float s = std::sin(h);
    return {0.f * s, 0.f * s, s, std::cos(h)};
}
// The time within a loop of that length, std::fmod(t, length) to the bit. Both are whole
// multiples of the length's last place, so t / length lies at least 2^-24 from any whole number
// it is not; under 2^24 loops the quotient in double is off by less than 2^-29 and its whole
// part is the count of whole loops, whose product with the length and the difference left are
// exact in double. `loops` keeps the count found last: while the time is still within that
// loop, what is left lies in [0, length), the one remainder there is, and no division is needed.
float loopTime(float t, float length, double& loops) {
    if (t >= 0.f && t < length) return t;
    const double dt = t, dl = length;
    if (!(t >= length && length > 0.f && dt < dl * 16777216.0)) return std::fmod(t, length);
    const double left = dt - loops * dl;
    if (left >= 0.0 && left < dl) return float(left);
    loops = double(int64_t(dt / dl));
    return float(dt - loops * dl);
}
}  // namespace

bool Animator::load() {
    if (!loaded_ || !sameText(loadedName_, controller)) {
        if (loaded_ && begun_ && current_ >= 0) restore(current_);
        loaded_ = true;
        loadedName_ = controller;
        ctrl_ = controller.empty() ? nullptr : AnimLibrary::get(controller);
        begun_ = false;
        current_ = -1;
        targets_.clear();
        pose_.clear();
        trackTargets_.clear();
        trackSprites_.clear();
        conditionIsTrigger_.clear();
        conditionsOf_ = nullptr;
        conditionValueOwner_ = nullptr;
        ++paramsVersion_;
        if (ctrl_) {
            // Keep only what the controller declares.
            std::erase_if(bools_, [&](const auto& kv) {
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
    const bool checked = load();
    if (lastBoolOwner_ == this && lastBoolVersion_ == paramsVersion_ && sameText(name, lastBoolName_)) {
        *lastBool_ = value;
        return;
    }
    if (auto it = bools_.find(name); it != bools_.end()) {
        it->second = value;
        lastBoolName_.assign(name);
        lastBool_ = &it->second;
        lastBoolVersion_ = paramsVersion_;
        lastBoolOwner_ = this;
        return;
    }
    if (checked) {
        const AnimParamKind* k = ctrl_->param(name);
        if (!k || *k != AnimParamKind::Bool) return;
    }
    bools_.emplace(std::string(name), value);
    ++paramsVersion_;
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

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
    ++paramsVersion_;
}

bool Animator::takeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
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
    return t.obj.alive() ? &t : nullptr;
}

void Animator::findConditionValues() {
    conditionValueOwner_ = this;
    conditionValueVersion_ = paramsVersion_;
    conditionValue_.clear();
    conditionStart_.clear();
    for (size_t ti = 0; ti < ctrl_->transitions.size(); ++ti) {
        const AnimTransition& tr = ctrl_->transitions[ti];
        conditionStart_.push_back(conditionValue_.size());
        for (size_t ci = 0; ci < tr.when.size(); ++ci) {
            const bool trigger = conditionIsTrigger_[ti][ci];
            const Params& table = trigger ? triggers_ : bools_;
            auto it = table.find(tr.when[ci].param);
            conditionValue_.push_back({it == table.end() ? nullptr : &it->second, trigger, tr.when[ci].negate});
        }
    }
    conditionStart_.push_back(conditionValue_.size());
}

void Animator::begin() {
    begun_ = true;
    targets_.clear();
    for (const AnimState& st : ctrl_->states) {
        for (const AnimTrack& tr : st.tracks) {
            bool known = false;
            for (const Target& t : targets_) known = known || t.path == tr.target;
            if (known) continue;
            Target t;
            t.path = tr.target;
            ObjectRef o = object();
            size_t start = 0;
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
            std::vector<Sprite> frames;
            if (tr.kind == AnimTrack::Sprites)
                for (const std::string& name : tr.sprites) frames.push_back(Sprite::named(name));
            trackSprites_[si].push_back(std::move(frames));
        }
    }
    enter(ctrl_->entry);
}

void Animator::enter(int index) {
    if (current_ >= 0) restore(current_);
    current_ = index;
    state = ctrl_->states[size_t(index)].name;
    stateTime = 0.f;
    const AnimState& st = ctrl_->states[size_t(index)];
    pose_.assign(st.tracks.size(), {});
    fetchCount_ = 0;
    for (size_t k = 0; k < st.tracks.size(); ++k) {
        const AnimTrack& tr = st.tracks[k];
        pose_[k].track = &tr;
        pose_[k].keys = tr.keys.data();
        pose_[k].keyCount = uint32_t(tr.keys.size());
        pose_[k].kind = int(tr.kind);
        pose_[k].target = trackTargets_[size_t(index)][k];
        if (pose_[k].target >= 0) {
            const Target& t = targets_[size_t(pose_[k].target)];
            pose_[k].obj = t.obj;
            pose_[k].restRot = t.rot;
            pose_[k].rest = tr.kind == AnimTrack::Scale ? t.scale : t.pos;
            const uint32_t objIndex = t.obj.id().index;
            bool listed = false;
            for (uint32_t i = 0; i < fetchCount_; ++i) listed = listed || fetchTargets_[i] == objIndex;
            if (!listed && fetchCount_ < kFetchedTargets) fetchTargets_[fetchCount_++] = objIndex;
        }
    }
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

// What AnimTrack::sampleKeys gives, with the place of the last sample tried first: key times
// never fall (the reader refuses such a file), so a time within the same pair of keys (or again
// past the last) picks that very pair, and the search is only walked when the time moves on.
inline std::array<float, 2> Animator::sampleTrack(PoseTrack& p, float t) {
    const std::array<float, 3>* keys = p.keys;
    const uint32_t n = p.keyCount;
    const uint32_t at = p.segment;
    if (at != 0 && t > keys[0][0]) {
        if (at == n) {
            if (t >= keys[n - 1][0]) return {keys[n - 1][1], keys[n - 1][2]};
        } else if (keys[at - 1][0] <= t && t < keys[at][0]) {
            return AnimTrack::between(keys[at - 1], keys[at], t);
        }
    }
    return AnimTrack::sampleKeys(keys, n, t, &p.segment);
}

void Animator::apply() {
    const AnimState& st = ctrl_->states[size_t(current_)];
    float t = stateTime;
    if (st.loop && st.length > 0.f)
        t = loopTime(t, st.length, loops_);
    else
        t = std::min(t, st.length);
    for (size_t k = 0; k < pose_.size(); ++k) {
        PoseTrack& p = pose_[k];
        if (p.target < 0) continue;
        const ObjectRef& obj = p.obj;
        if (!obj.alive()) continue;
        if (p.kind == AnimTrack::Sprites) {
            if (auto* sr = obj.getComponent<SpriteRenderer>())
                sr->sprite = trackSprites_[size_t(current_)][k][p.track->frameAt(t, st.loop)];
            continue;
        }
        auto v = sampleTrack(p, t);
        switch (p.kind) {
            case AnimTrack::Position:
                obj.setLocalPosition(p.rest + Vec3{v[0], v[1], 0});
                break;
            case AnimTrack::Rotation: {
                TurnCache& turn = p.turn;
                Quat pose = turn.pose;
                if (!turn.valid || turn.angle != v[0]) {
                    // What setting the local rotation to the rest rotation times the turn stores.
                    pose = (p.restRot * turnAboutZ(v[0])).normalized();
                    turn.pose = pose;
                    turn.angle = v[0];
                    turn.valid = true;
                }
                obj.world()->data(obj.id()).localRotation = pose;
                break;
            }
            case AnimTrack::Scale: {
                Vec3 cur = obj.localScale();
                obj.setLocalScale({mirrored(p.rest.x, v[0], cur.x), p.rest.y * v[1], p.rest.z});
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
    // The pose's tracks, the objects they move and the transitions' values lie apart in
    // memory: ask for all of them now, so that they arrive together while the controller is
    // checked and the transitions are tested.
    fetchAhead(pose_);
    __builtin_prefetch(conditionValue_.data());
    __builtin_prefetch(conditionStart_.data());
    if (World* w = object().world())
        for (uint32_t i = 0; i < fetchCount_; ++i) w->prefetchObject({fetchTargets_[i], 0});
    if (!(dt > 0.f) || !load()) return;
    if (!begun_) begin();
    stateTime += dt;
    if (conditionsOf_ != ctrl_.get()) {
        conditionsOf_ = ctrl_.get();
        conditionIsTrigger_.clear();
        for (const AnimTransition& tr : ctrl_->transitions) {
            std::vector<bool> kinds;
            for (const AnimCondition& c : tr.when) {
                const AnimParamKind* k = ctrl_->param(c.param);
                kinds.push_back(k && *k == AnimParamKind::Trigger);
            }
            conditionIsTrigger_.push_back(std::move(kinds));
        }
        conditionValueOwner_ = nullptr;
    }
    if (conditionValueOwner_ != this || conditionValueVersion_ != paramsVersion_) findConditionValues();
    // At most one transition per frame: the first in the file that holds.
    for (size_t ti = 0; ti < ctrl_->transitions.size(); ++ti) {
        const AnimTransition& tr = ctrl_->transitions[ti];
        if (tr.from >= 0 && tr.from != current_) continue;
        if (tr.atEnd && stateTime < ctrl_->states[size_t(current_)].length) continue;
        bool holds = true, usesTrigger = false;
        const ConditionValue* c = conditionValue_.data() + conditionStart_[ti];
        const ConditionValue* end = conditionValue_.data() + conditionStart_[ti + 1];
        for (; c != end && holds; ++c) {
            const bool set = c->value && *c->value;
            if (c->trigger) {
                usesTrigger = true;
                holds = set;
            } else {
                holds = set != c->negate;
            }
        }
        // Re-entering the current state needs a trigger, or it would restart every frame.
        if (!holds || (tr.to == current_ && !usesTrigger)) continue;
        for (const AnimCondition& c : tr.when) takeTrigger(c.param);
        enter(tr.to);
        break;
    }
    apply();
}

}  // namespace engine
