// ObjectRef: the handle game code holds to a scene object.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class World;
class Component;
class MessageArg;

// Using a handle whose object is gone (or a none handle) where an object is needed throws this.
// The frame loop catches it around every callback: the callback ends there, the log says why,
// and every other callback runs as usual.
class MissingObject : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle to a scene object: cheap to copy, safe to keep across frames. Once the object's
// removal takes effect (end of frame), every handle to it tests as none.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(World* world, ObjectId id) : world_(world), id_(id) {}

    // These and the other accessors marked inline are defined in engine/core/world.h (where
    // the world is complete): a file that calls them includes it.
    inline bool alive() const;
    inline bool isNone() const;
    inline explicit operator bool() const;
    // Two handles are equal when they name the same live object, or when both are none.
    bool operator==(const ObjectRef& o) const;
    ObjectId id() const { return id_; }
    World* world() const { return world_; }

    const std::string& name() const;
    void setName(std::string_view name) const;
    const std::string& tag() const;
    void setTag(std::string_view tag) const;
    inline int layer() const;
    void setLayer(int layer) const;

    inline bool activeSelf() const;
    inline bool activeInHierarchy() const;
    void setActive(bool active) const;

    // Transform. World values are derived from the parent chain; positions in scene units,
    // angles in degrees.
    inline Vec3 position() const;
    inline void setPosition(Vec3 p) const;
    inline Vec3 localPosition() const;
    inline void setLocalPosition(Vec3 p) const;
    inline Quat rotation() const;
    inline void setRotation(Quat q) const;
    inline Quat localRotation() const;
    inline void setLocalRotation(Quat q) const;
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees) const;
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees) const;
    inline Vec3 localScale() const;
    inline void setLocalScale(Vec3 s) const;
    Vec3 lossyScale() const;
    // The object's own axes in world space (rotation only, scale ignored).
    Vec3 right() const;
    Vec3 up() const;
    // Moves by v given in the object's own frame (rotated, not scaled).
    void translateSelf(Vec3 v) const;
    // Maps a point given in this object's local space to world space (full matrix).
    Vec3 transformPoint(Vec3 local) const;

    ObjectRef parent() const;
    // Re-parents; with keepWorld the world pose stays (the local one is recomputed).
    void setParent(ObjectRef parent, bool keepWorld = true) const;
    int childCount() const;
    ObjectRef child(int i) const;
    std::vector<ObjectRef> children() const;
    ObjectRef findChild(std::string_view name) const;

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren() const;
    template <class T>
    std::vector<T*> getComponentsInChildren() const;
    template <class T>
    T& addComponent() const;
    Component* addComponent(std::string_view typeName) const;

    // Removes the object with its subtree at the end of the frame, or after delay seconds of
    // scaled time.
    void remove(float delaySeconds = 0.f) const;

    // Messages: delivered at once to active objects; see World::send and World::broadcast.
    bool send(std::string_view message) const;
    bool send(std::string_view message, const MessageArg& arg) const;
    bool broadcast(std::string_view message) const;
    bool broadcast(std::string_view message, const MessageArg& arg) const;

private:
    [[noreturn]] static void missing();
    inline World& w() const;
    World* world_ = nullptr;
    ObjectId id_{};
};

}  // namespace engine
