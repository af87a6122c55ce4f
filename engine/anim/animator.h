// Animation controller: named boolean and trigger parameters driving a small state machine
// described in data (assets/anim/<controller>.json, format in assets/anim/README.md). Setting a
// parameter the controller does not have does nothing.
//
// The animator steps once per frame with the scaled frame time (a time scale of 0 freezes it).
// Without a controller (an empty name, or a file that cannot be read, which is logged once) it
// only keeps the parameters it is given, so they can still be read back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/text_map.h"

namespace engine {

struct AnimController;
struct AnimTrack;

class Animator : public Component {
public:
    std::string controller;  // name of the controller description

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
    // An object a track moves, with its rest pose (what it had when the state machine began).
    struct Target {
        ObjectRef obj;
        std::string path;
        Vec3 pos, scale;
        Quat rot;
        Sprite sprite;
        float alpha = 1.f;
        bool hasSprite = false;
    };
    bool load();
    void begin();
    void enter(int index);
    void restore(int stateIndex);
    void apply();
    // The target of one track of one state, found once when the state machine begins.
    Target* trackTarget(int stateIndex, size_t track);

    std::string loadedName_;
    std::shared_ptr<const AnimController> ctrl_;
    bool loaded_ = false;
    bool begun_ = false;
    int current_ = -1;  // the current state's index, -1 before the state machine began
    std::vector<Target> targets_;
    // Looked up by any text without building a string (parameters are set every frame).
    TextMap<bool> bools_;
    TextMap<bool> triggers_;
    // By state and track: the index in targets_, and a sprite track's frames by id.
    std::vector<std::vector<int>> trackTargets_;
    std::vector<std::vector<std::vector<Sprite>>> trackSprites_;
};

}  // namespace engine
