// Animation controller: named boolean and trigger parameters driving a small state machine
// described in data (assets/anim/<controller>.json). Setting a parameter the controller does
// not have does nothing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/component.h"

namespace engine {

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

private:
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, bool> triggers_;
};

}  // namespace engine
