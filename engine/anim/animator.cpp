#include "engine/anim/animator.h"

#include "engine/core/world.h"

namespace engine {

ENGINE_COMPONENT(Animator)

void Animator::setBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(std::string(name));
    return it != bools_.end() && it->second;
}

void Animator::setTrigger(std::string_view name) { triggers_[std::string(name)] = true; }

bool Animator::takeTrigger(std::string_view name) {
    auto it = triggers_.find(std::string(name));
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

bool Animator::triggerPending(std::string_view name) const {
    auto it = triggers_.find(std::string(name));
    return it != triggers_.end() && it->second;
}

}  // namespace engine
