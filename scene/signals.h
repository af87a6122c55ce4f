// Signal objects carry a whole-number code in the y of their world position from a writer to a
// reader that resets it; interface parts are hidden by parking one local coordinate far out.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/world.h"

namespace signals {

// The y code of a signal object (its world y).
inline float code(engine::ObjectRef obj) {
    return obj.position().y;
}
// Writes a code keeping x and z.
inline void setCode(engine::ObjectRef obj, float y) {
    engine::Vec3 p = obj.position();
    obj.setPosition({p.x, y, p.z});
}
// Writes the whole position (0, y, 0), as the menu and the bridges do.
inline void setWhole(engine::ObjectRef obj, float y) {
    obj.setPosition({0, y, 0});
}

// Parking: one local coordinate moved far out (hidden) or back (shown); the others stay.
inline void setLocalX(engine::ObjectRef obj, float x) {
    engine::Vec3 p = obj.localPosition();
    obj.setLocalPosition({x, p.y, p.z});
}
inline void setLocalY(engine::ObjectRef obj, float y) {
    engine::Vec3 p = obj.localPosition();
    obj.setLocalPosition({p.x, y, p.z});
}
inline void setWorldX(engine::ObjectRef obj, float x) {
    engine::Vec3 p = obj.position();
    obj.setPosition({x, p.y, p.z});
}
inline void setWorldY(engine::ObjectRef obj, float y) {
    engine::Vec3 p = obj.position();
    obj.setPosition({p.x, y, p.z});
}
inline void setWorldZ(engine::ObjectRef obj, float z) {
    engine::Vec3 p = obj.position();
    obj.setPosition({p.x, p.y, z});
}
inline void setLocalScaleX(engine::ObjectRef obj, float x) {
    engine::Vec3 s = obj.localScale();
    obj.setLocalScale({x, s.y, s.z});
}
inline void setLocalScaleY(engine::ObjectRef obj, float y) {
    engine::Vec3 s = obj.localScale();
    obj.setLocalScale({s.x, y, s.z});
}
inline void setUniformScale(engine::ObjectRef obj, float s) {
    obj.setLocalScale({s, s, s});
}

inline constexpr float kParkedMarkerY = 900.f;  // aim markers and the reload bar

}  // namespace signals
