/*
 * Implements the scene object handle, which holds only a world pointer and an id; the object's
 * state stays in the world and is looked up again on each use. A handle without a world throws
 * MissingObject here, before the pointer is followed, while an id whose object was removed is left
 * to the world's own check. Simple fields are read and written directly in the world's records,
 * whereas renaming, activation, parenting, removal and messages go through World methods.
 */
#include "engine/core/object_ref.h"

#include "engine/core/world.h"

namespace engine {

namespace {
// The object's data (or the rest of its record), checked once (the world's own check covers a removed object).
World::ObjectData& dataOf(World* world, ObjectId id) {
    if (!world) throw MissingObject("use of a scene object that does not exist");
    return world->data(id);
}
World::ObjectInfo& infoOf(World* world, ObjectId id) {
    if (!world) throw MissingObject("use of a scene object that does not exist");
    return world->info(id);
}
// For the world's transform queries, which check the object themselves.
World& worldOf(World* world) {
    if (!world) throw MissingObject("use of a scene object that does not exist");
    return *world;
}
}  // namespace

void ObjectRef::missing() {
    throw MissingObject("use of a scene object that does not exist");
}

// All dead or default handles are equal to one another, whatever ids they carry, and never equal
// to a live one.
bool ObjectRef::operator==(const ObjectRef& o) const {
    bool a = alive(), b = o.alive();
    if (!a || !b) return a == b;
    return id_ == o.id_;
}

const std::string& ObjectRef::name() const {
    return infoOf(world_, id_).name;
}
void ObjectRef::setName(std::string_view name) const {
    w().setName(id_, name);
}
const std::string& ObjectRef::tag() const {
    return infoOf(world_, id_).tag;
}
void ObjectRef::setTag(std::string_view tag) const {
    // Written straight into the record, unlike the name, which is set through the world.
    infoOf(world_, id_).tag = std::string(tag);
}
void ObjectRef::setLayer(int layer) const {
    dataOf(world_, id_).layer = layer;
}

void ObjectRef::setActive(bool active) const {
    w().setActive(id_, active);
}

Vec3 ObjectRef::eulerAngles() const {
    return rotation().euler();
}
void ObjectRef::setEulerAngles(Vec3 d) const {
    // Only the quaternion is handed on, so eulerAngles() works the angles out anew: a turn of -90
    // about z reads back as 270.
    setRotation(Quat::fromEuler(d));
}
Vec3 ObjectRef::localEulerAngles() const {
    return localRotation().euler();
}
void ObjectRef::setLocalEulerAngles(Vec3 d) const {
    setLocalRotation(Quat::fromEuler(d));
}

// Multiplies the local scales component by component up the parent chain, leaving rotations out:
// (2, 1, 1) under a parent of (3, 1, 1) gives (6, 1, 1).
Vec3 ObjectRef::lossyScale() const {
    World& wd = w();
    const World::ObjectData* d = &wd.data(id_);
    Vec3 s = d->localScale;
    while (d->parent != World::kNone) {
        // The parent is stored as a bare slot index; ref() turns it into a handle whose id data()
        // accepts.
        d = &wd.data(wd.ref(d->parent).id());
        s = mul(s, d->localScale);
    }
    return s;
}

Vec3 ObjectRef::right() const {
    return rotation().rotate({1, 0, 0});
}
Vec3 ObjectRef::up() const {
    return rotation().rotate({0, 1, 0});
}

void ObjectRef::translateSelf(Vec3 v) const {
    w().translateSelf(id_, v);
}

Vec3 ObjectRef::transformPoint(Vec3 local) const {
    return worldOf(world_).worldMatrix(id_).apply(local);
}

ObjectRef ObjectRef::parent() const {
    uint32_t p = dataOf(world_, id_).parent;
    return p == World::kNone ? ObjectRef() : world_->ref(p);
}

void ObjectRef::setParent(ObjectRef parent, bool keepWorld) const {
    // A default handle means "no parent"; a handle whose object is gone is a failed use.
    if (parent.world() != nullptr && !parent.alive()) throw MissingObject("setParent to an object that does not exist");
    // After the check above, a parent that is not alive can only be one without a world, and the
    // empty id stands for no parent.
    w().setParent(id_, parent.alive() ? parent.id() : ObjectId{}, keepWorld);
}

int ObjectRef::childCount() const {
    return int(infoOf(world_, id_).children.size());
}

ObjectRef ObjectRef::child(int i) const {
    const auto& ch = infoOf(world_, id_).children;
    // An index out of range gives a none handle, but a missing object has already thrown above.
    if (i < 0 || size_t(i) >= ch.size()) return {};
    return world_->ref(ch[size_t(i)]);
}

std::vector<ObjectRef> ObjectRef::children() const {
    // The handles are copied into a new vector, so a caller may re-parent children while looping
    // over the result.
    std::vector<ObjectRef> out;
    for (uint32_t c : infoOf(world_, id_).children) out.push_back(world_->ref(c));
    return out;
}

// Searches direct children only, not deeper descendants, and returns the first match in child
// order, or a none handle.
ObjectRef ObjectRef::findChild(std::string_view name) const {
    for (uint32_t c : infoOf(world_, id_).children)
        if (world_->info(world_->ref(c).id()).name == name) return world_->ref(c);
    return {};
}

Component* ObjectRef::addComponent(std::string_view typeName) const {
    const ComponentType* t = ComponentRegistry::instance().find(typeName);
    // The class is looked up before the object is touched, so an unknown name throws
    // std::invalid_argument even on a none handle.
    if (!t) throw std::invalid_argument("unknown component class '" + std::string(typeName) + "'");
    return w().addComponent(*this, *t);
}

void ObjectRef::remove(float delaySeconds) const {
    w().remove(*this, delaySeconds);
}

bool ObjectRef::send(std::string_view m) const {
    return w().send(*this, m);
}
bool ObjectRef::send(std::string_view m, const MessageArg& a) const {
    return w().send(*this, m, a);
}
bool ObjectRef::broadcast(std::string_view m) const {
    return w().broadcast(*this, m);
}
bool ObjectRef::broadcast(std::string_view m, const MessageArg& a) const {
    return w().broadcast(*this, m, a);
}

}  // namespace engine
