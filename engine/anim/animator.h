// Animation controller: named boolean and trigger parameters driving a small state machine
// described in data (assets/anim/<controller>.json, format in assets/anim/README.md). Setting a
// parameter the controller does not have does nothing.
//
// The animator steps once per frame with the scaled frame time (a time scale of 0 freezes it).
// Without a controller (an empty name, or a file that cannot be read, which is logged once) it
// only keeps the parameters it is given, so they can still be read back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/text_map.h"

namespace engine {

struct AnimController;
struct AnimTrack;

class Animator : public Component {
public:
    std::string controller;  // name of the controller description

private:
    // What every frame step reads lies here, together, right after the controller's name; the
    // rest follows further down.
    struct ConditionValue;
    struct PoseTrack;
    struct Target;
    std::string loadedName_;
    std::shared_ptr<const AnimController> ctrl_;
    bool loaded_ = false;
    bool begun_ = false;
    int current_ = -1;
    unsigned paramsVersion_ = 0;
    unsigned conditionValueVersion_ = 0;
    const Animator* conditionValueOwner_ = nullptr;
    const AnimController* conditionsOf_ = nullptr;
    // Every transition's conditions in file order, the transition's first at conditionStart_[ti]:
    // where the parameter's value lives (null while it was never set), found again whenever a
    // parameter is added or dropped, or in a copy of this animator.
    std::vector<ConditionValue> conditionValue_;
    std::vector<size_t> conditionStart_;
    // The current state's tracks in order, laid out when the state is entered.
    std::vector<PoseTrack> pose_;
    std::vector<Target> targets_;
    // The objects the current state moves, by object index (at most this many), kept here so
    // that a frame step can ask for them at once instead of after reading its tracks.
    static constexpr size_t kFetchedTargets = 8;
    std::array<uint32_t, kFetchedTargets> fetchTargets_{};
    uint32_t fetchCount_ = 0;
    double loops_ = 0;  // whole loops of the state's length found last in its time

public:
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    // Consumes a pending trigger (the state machine calls this).
    bool takeTrigger(std::string_view name);
    bool triggerPending(std::string_view name) const;

    static void describe(Describe<Animator>& d) { d.field("controller", &Animator::controller); }

    // State of the state machine, kept here so that copies and tests can see it.
    std::string state;
    float stateTime = 0.f;

    void onUpdate(float dt) override;
    // Advances the state machine by dt seconds (what the frame step does).
    void step(float dt);
    // The controller in use, or null.
    const AnimController* controllerData();

private:
    // What a frame's pose reads comes first; the path and the rest pose's sprite only matter
    // when the state machine begins or leaves a state.
    struct Target {
        ObjectRef obj;
        Quat rot;
        Vec3 pos, scale;
        std::string path;
        Sprite sprite;
        float alpha = 1.f;
        bool hasSprite = false;
    };
    struct ConditionValue {
        const bool* value = nullptr;
        bool trigger = false;
        bool negate = false;
    };
    // A rotation track's last angle and the local rotation it gave its target (the target's
    // rest rotation turned by it, normalised): angles repeat often, and then the rotation needs
    // no new sine, cosine, product or length.
    struct TurnCache {
        Quat pose;
        float angle = 0.f;
        bool valid = false;
    };
    // A track of the current state with all a frame reads of it: its kind and its keys in
    // place (the controller's data is shared and never changes while it is held), and its
    // target's object and rest pose copied from the target (they never change once the state
    // machine has begun), so a frame's pose does not read the targets.
    struct PoseTrack {
        ObjectRef obj;  // the target's object; none without a target
        const std::array<float, 3>* keys = nullptr;
        uint32_t keyCount = 0;
        int kind = 0;     // AnimTrack::Kind
        int target = -1;  // index in targets_, or -1
        Quat restRot;
        Vec3 rest;  // the rest position of a position track, the rest scale of a scale track
        const AnimTrack* track = nullptr;
        TurnCache turn;
        // Where the last sample fell: 0 not known, i in 1..keyCount-1 between keys i-1 and i,
        // keyCount at or after the last key.
        uint32_t segment = 0;
    };
    static std::array<float, 2> sampleTrack(PoseTrack& p, float t);
    bool load();
    void begin();
    void enter(int index);
    void restore(int stateIndex);
    void apply();
    // The target of one track of one state, found once when the state machine begins.
    Target* trackTarget(int stateIndex, size_t track);

    // Looked up by any text without building a string (parameters are set every frame).
    using Params = TextMap<bool>;
    Params bools_;
    Params triggers_;
    // By state and track: the index in targets_, and a sprite track's frames by id.
    std::vector<std::vector<int>> trackTargets_;
    std::vector<std::vector<std::vector<Sprite>>> trackSprites_;
    // By transition and condition: whether the condition names a trigger (else a bool).
    std::vector<std::vector<bool>> conditionIsTrigger_;
    // The bool parameter set last, found again by its name alone (the same one is set every
    // frame); only while the parameters are as they were and in this very animator.
    std::string lastBoolName_;
    bool* lastBool_ = nullptr;
    unsigned lastBoolVersion_ = 0;
    const Animator* lastBoolOwner_ = nullptr;
    void findConditionValues();
};

}  // namespace engine
