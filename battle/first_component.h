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
        engine::World* const w = obj.world();
        const engine::ObjectId id = obj.id();
        if (id == of_ && w == world_ && w) {
            uint32_t typeIndex = 0;
            if (engine::Component* c = w->component(id_, typeIndex)) return static_cast<T*>(c);
        }
        return lookUp(w, id);
    }

private:
    T* lookUp(engine::World* w, engine::ObjectId id) {
        T* c = engine::ObjectRef(w, id).getComponent<T>();
        of_ = id;
        world_ = w;
        id_ = c ? c->id() : engine::ComponentId{};
        return c;
    }

    engine::ObjectId of_{};
    engine::World* world_ = nullptr;
    engine::ComponentId id_{};
};
