// The first component of a class on an object, found once and checked on every use: components
// are only ever appended, so the first one stays the first while it lives. Another object, or the
// loss of that component, looks it up again (a copy of the holder finds its own).
#pragma once

#include "engine/core/world.h"

template <class T>
class FirstComponent {
public:
    // As obj.getComponent<T>() (a missing object throws the same way).
    T* get(engine::ObjectRef obj) {
        if (obj.id() == of_ && obj.world() == world_ && world_) {
            uint32_t typeIndex = 0;
            if (engine::Component* c = world_->component(id_, typeIndex)) return static_cast<T*>(c);
        }
        T* c = obj.getComponent<T>();
        of_ = obj.id();
        world_ = obj.world();
        id_ = c ? c->id() : engine::ComponentId{};
        return c;
    }

private:
    engine::ObjectId of_{};
    engine::World* world_ = nullptr;
    engine::ComponentId id_{};
};
