#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr const char* kCopySuffix = " (copy)";

// Empties an object slot but keeps the storage of its name and lists for the next object
// that takes the slot (arrows and damage numbers come and go all through a battle).
// Every field but the generation gets the value a new ObjectData has, set one by one (a
// whole fresh record would be built, cleared and moved in for each object).
void resetKeepingStorage(World::ObjectData& d, World::ObjectInfo& info) {
    d.used = false;
    d.activeSelf = true;
    d.activeInHierarchy = true;
    d.persistent = false;
    d.asset = false;
    d.removing = false;
    d.layer = 0;
    d.parent = World::kNone;
    d.localPosition = Vec3{};
    d.localRotation = Quat{};
    d.localScale = Vec3{1, 1, 1};
    info.name.clear();
    info.tag.clear();
    info.children.clear();
    info.components.clear();
    info.triggerComponents.clear();
}

// A list of component ids taken before handlers run (they may add or remove components):
// on the stack while it is short, as nearly every object's list is.
class IdSnapshot {
public:
    explicit IdSnapshot(const std::vector<ComponentId>& ids) : n_(ids.size()) {
        if (n_ <= kLocal) {
            for (size_t i = 0; i < n_; ++i) local_[i] = ids[i];
            data_ = local_;
        } else {
            heap_ = ids;
            data_ = heap_.data();
        }
    }
    IdSnapshot(const IdSnapshot&) = delete;  // data_ may point into the snapshot itself
    IdSnapshot& operator=(const IdSnapshot&) = delete;
    const ComponentId* begin() const { return data_; }
    const ComponentId* end() const { return data_ + n_; }

private:
    static constexpr size_t kLocal = 8;
    size_t n_;
    const ComponentId* data_;
    ComponentId local_[kLocal];
    std::vector<ComponentId> heap_;
};
}  // namespace

World::World(uint64_t seed) : random_(seed) {
    byType_.resize(ComponentRegistry::instance().types().size());
    typeOf_.resize(byType_.size(), nullptr);
    objectsByType_.resize(byType_.size());
}

World::~World() {
    // Tear down without callbacks into game code that might look at other objects.
    for (auto& slot : comps_) slot.ptr.reset();
}

// ---------------------------------------------------------------- objects

uint32_t World::allocObject() {
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = uint32_t(objects_.size());
        objects_.emplace_back();
        info_.emplace_back();
        transforms_.emplace_back();
        namePos_.push_back(kNone);
    }
    transforms_[index].stamp = 0;
    ObjectData& d = objects_[index];
    uint32_t gen = d.gen + 1;
    if (gen == 0) gen = 1;
    resetKeepingStorage(d, info_[index]);
    d.gen = gen;
    d.used = true;
    info_[index].serial = objectsCreated_++;
    ++liveObjects_;
    return index;
}

void World::missingObject() {
    throw MissingObject("use of a scene object that does not exist");
}

ObjectRef World::create(std::string_view name, ObjectRef parent) {
    uint32_t index = allocObject();
    info_[index].name.assign(name);
    indexName(index);
    ObjectRef r = ref(index);
    if (parent.alive()) setParent(r.id(), parent.id(), false);
    return r;
}

World::NameList* World::listOf(std::string_view name) {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : &it->second;
}

ObjectRef World::find(std::string_view name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return {};
    const NameList& list = it->second;
    for (size_t i = list.first; i < list.slots.size(); ++i) {
        uint32_t index = list.slots[i];
        if (index == kNone) continue;
        const ObjectData& d = objects_[index];
        if (d.used && d.activeInHierarchy && !d.asset) return ref(index);
    }
    return {};
}

void World::indexName(uint32_t index) {
    NameList* found = listOf(info_[index].name);
    NameList& list = found ? *found : names_[info_[index].name];
    namePos_[index] = uint32_t(list.slots.size());
    list.slots.push_back(index);
    ++list.live;
}

void World::unindexName(uint32_t index) {
    NameList* found = listOf(info_[index].name);
    if (!found) return;
    NameList& list = *found;
    uint32_t pos = namePos_[index];
    if (pos >= list.slots.size() || list.slots[pos] != index) return;  // not listed under it
    namePos_[index] = kNone;
    if (--list.live == 0) {
        names_.erase(info_[index].name);
        return;
    }
    list.slots[pos] = kNone;
    while (list.slots.back() == kNone) list.slots.pop_back();
    while (list.slots[list.first] == kNone) ++list.first;
    size_t holes = list.slots.size() - list.live;
    if (holes > list.live) {
        // Squeeze the holes out, keeping the order, and tell the objects where they now stand.
        uint32_t out = 0;
        for (size_t i = list.first; i < list.slots.size(); ++i) {
            uint32_t o = list.slots[i];
            if (o == kNone) continue;
            namePos_[o] = out;
            list.slots[out++] = o;
        }
        list.slots.resize(out);
        list.first = 0;
    }
}

void World::setName(ObjectId id, std::string_view name) {
    ObjectInfo& info = this->info(id);
    if (info.name == name) return;
    unindexName(id.index);
    info.name = std::string(name);
    indexName(id.index);
}

std::vector<ObjectRef> World::roots() const {
    std::vector<ObjectRef> out;
    for (uint32_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].used && objects_[i].parent == kNone && !objects_[i].asset) out.push_back(ref(i));
    return out;
}

std::vector<ObjectRef> World::rootsInCreationOrder() const {
    std::vector<uint32_t> found;
    for (uint32_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].used && objects_[i].parent == kNone) found.push_back(i);
    std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) { return info_[a].serial < info_[b].serial; });
    std::vector<ObjectRef> out;
    out.reserve(found.size());
    for (uint32_t i : found) out.push_back(ref(i));
    return out;
}

void World::refreshActive(uint32_t index, bool parentActive) {
    ObjectData& d = objects_[index];
    bool now = parentActive && d.activeSelf && !d.asset;
    bool was = d.activeInHierarchy;
    d.activeInHierarchy = now;
    if (now && !was) {
        // Components that waited while the object was inactive: creation, then a start.
        const IdSnapshot ids(info_[index].components);
        for (ComponentId cid : ids) {
            Component* c = component(cid);
            if (!c || c->removing_) continue;
            if (!c->created_) {
                if (buildDepth_ > 0) continue;  // endBuild runs these
                created(*c);
            }
            if (!c->started_) queueStart(*c);
        }
    }
    for (size_t i = 0; i < info_[index].children.size(); ++i) refreshActive(info_[index].children[i], now);
}

void World::setActive(ObjectId id, bool active) {
    ObjectData& d = data(id);
    if (d.activeSelf == active) return;
    d.activeSelf = active;
    bool parentActive = d.parent == kNone ? true : objects_[d.parent].activeInHierarchy;
    refreshActive(id.index, parentActive);
}

void World::markAsset(ObjectRef obj) {
    ObjectData& d = data(obj.id());
    d.asset = true;
    refreshActive(obj.id().index, false);
}

bool World::isAsset(ObjectId id) const {
    if (!alive(id)) return false;
    // An object below an asset root is part of the asset.
    uint32_t i = id.index;
    while (i != kNone) {
        if (objects_[i].asset) return true;
        i = objects_[i].parent;
    }
    return false;
}

// ---------------------------------------------------------------- transforms

namespace {
// Bit for bit, so that a -0 in a local value (which a matrix keeps) gives the matrix it gave
// before; a NaN with other bits is worked out again.
template <class T>
bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

const Affine& World::cachedWorldMatrix(uint32_t index, uint64_t query) const {
    TransformCache& c = transforms_[index];
    if (query != 0 && c.checkedIn == query) return c.world;
    c.checkedIn = query;
    const ObjectData& d = objects_[index];
    const Affine* parentMatrix = nullptr;
    uint64_t parentStamp = 0;
    if (d.parent != kNone) {
        parentMatrix = &cachedWorldMatrix(d.parent, query);
        parentStamp = transforms_[d.parent].stamp;
    }
    if (c.stamp != 0 && c.parent == d.parent && c.parentStamp == parentStamp && same(c.position, d.localPosition) &&
        same(c.rotation, d.localRotation) && same(c.scale, d.localScale))
        return c.world;
    Affine local = Affine::trs(d.localPosition, d.localRotation, d.localScale);
    c.world = parentMatrix ? *parentMatrix * local : local;
    c.stamp = ++transformStamp_;
    c.parentStamp = parentStamp;
    c.parent = d.parent;
    c.position = d.localPosition;
    c.rotation = d.localRotation;
    c.scale = d.localScale;
    return c.world;
}

void World::worldMatrices(const uint32_t* objects, size_t count, Affine* out) const {
    const uint64_t query = ++matrixQueries_;
    for (size_t k = 0; k < count; ++k) {
        const ObjectData& d = objects_[objects[k]];
        const Affine local = Affine::trs(d.localPosition, d.localRotation, d.localScale);
        out[k] = d.parent == kNone ? local : cachedWorldMatrix(d.parent, query) * local;
    }
}

Affine World::childWorldMatrix(const ObjectData& d) const {
    return cachedWorldMatrix(d.parent) * Affine::trs(d.localPosition, d.localRotation, d.localScale);
}

Vec3 World::childWorldPosition(const ObjectData& d) const {
    return cachedWorldMatrix(d.parent).apply(d.localPosition);
}

Quat World::childWorldRotation(const ObjectData& d) const {
    Quat q = d.localRotation;
    for (uint32_t p = d.parent; p != kNone; p = objects_[p].parent) q = objects_[p].localRotation * q;
    return q;
}

static Vec3 invertAffinePoint(const Affine& m, Vec3 p) {
    // Solve m.c0*x + m.c1*y + m.c2*z = p - m.t by Cramer's rule.
    Vec3 b = p - m.t;
    float det = dot(m.c0, cross(m.c1, m.c2));
    if (std::fabs(det) < 1e-20f) return {};
    return {dot(b, cross(m.c1, m.c2)) / det, dot(m.c0, cross(b, m.c2)) / det, dot(m.c0, cross(m.c1, b)) / det};
}

void World::setChildWorldPosition(ObjectData& d, Vec3 p) {
    // Under a parent scaled to zero no local position gives p; the object then stays put.
    Affine m = cachedWorldMatrix(d.parent);
    if (std::fabs(dot(m.c0, cross(m.c1, m.c2))) < 1e-20f) return;
    d.localPosition = invertAffinePoint(m, p);
}

void World::translateSelf(ObjectId id, Vec3 v) {
    ObjectData& d = data(id);
    if (d.parent == kNone) {
        d.localPosition = d.localPosition + d.localRotation.rotate(v);
        return;
    }
    // The parent's matrix is looked up once, for reading the world position and for writing it.
    const Affine& m = cachedWorldMatrix(d.parent);
    const Vec3 p = m.apply(d.localPosition) + childWorldRotation(d).rotate(v);
    // Under a parent scaled to zero no local position gives p; the object then stays put.
    if (std::fabs(dot(m.c0, cross(m.c1, m.c2))) < 1e-20f) return;
    d.localPosition = invertAffinePoint(m, p);
}

void World::setChildWorldRotation(ObjectData& d, Quat q) {
    Quat parent = worldRotation({d.parent, objects_[d.parent].gen});
    d.localRotation = (parent.inverse() * q).normalized();
}

void World::setParent(ObjectId id, ObjectId parentId, bool keepWorld) {
    ObjectData& d = data(id);
    uint32_t newParent = kNone;
    if (!parentId.isNone()) {
        data(parentId);  // throws when gone
        newParent = parentId.index;
        for (uint32_t p = newParent; p != kNone; p = objects_[p].parent)
            if (p == id.index) throw std::logic_error("an object cannot become a child of its own subtree");
    }
    if (d.parent == newParent) return;
    Vec3 wp;
    Quat wr;
    Vec3 ws;
    if (keepWorld) {
        wp = worldPosition(id);
        wr = worldRotation(id);
        ws = ref(id.index).lossyScale();
    }
    if (d.parent != kNone) {
        auto& siblings = info_[d.parent].children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), id.index), siblings.end());
    }
    d.parent = newParent;
    if (newParent != kNone) {
        info_[newParent].children.push_back(id.index);
        objects_[id.index].persistent = false;
    }
    if (keepWorld) {
        ObjectData& dd = objects_[id.index];
        if (newParent != kNone) {
            Vec3 ps = ref(newParent).lossyScale();
            dd.localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                             ps.z != 0 ? ws.z / ps.z : ws.z};
        } else {
            dd.localScale = ws;
        }
        setWorldRotation(id, wr);
        setWorldPosition(id, wp);
    }
    bool parentActive = newParent == kNone ? true : objects_[newParent].activeInHierarchy;
    refreshActive(id.index, parentActive);
}

void World::collectSubtree(uint32_t index, std::vector<uint32_t>& out, bool activeOnly) const {
    const ObjectData& d = objects_[index];
    if (activeOnly && !d.activeInHierarchy) return;
    out.push_back(index);
    for (uint32_t c : info_[index].children) collectSubtree(c, out, activeOnly);
}

// ---------------------------------------------------------------- copies and removal

ObjectRef World::instantiate(ObjectRef templ) {
    return instantiate(templ, worldPosition(templ.id()), worldRotation(templ.id()));
}

ObjectRef World::instantiate(ObjectRef templ, Vec3 pos, Quat rot) {
    data(templ.id());  // throws when gone
    // The working lists are kept from one copy to the next (taken out while in use: a creation
    // callback at the end may copy again).
    std::vector<uint32_t> order = std::move(copyOrder_);
    std::vector<Component*> copies = std::move(copyComponents_);
    order.clear();
    copies.clear();
    collectSubtree(templ.id().index, order, false);
    // Where each object of the template goes, by the template object's index; an entry counts
    // only with this copy's stamp.
    const uint64_t stamp = ++copyStamp_;
    if (copyTargets_.size() < objects_.size()) copyTargets_.resize(objects_.size());
    auto copyOf = [&](uint32_t oldIndex) -> uint32_t {
        if (oldIndex < copyTargets_.size() && copyTargets_[oldIndex].stamp == stamp)
            return copyTargets_[oldIndex].index;
        return kNone;
    };
    beginBuild();
    for (uint32_t oldIndex : order) {
        uint32_t ni = allocObject();
        copyTargets_[oldIndex] = {stamp, ni};
        const ObjectData& o = objects_[oldIndex];
        ObjectData& n = objects_[ni];
        info_[ni].name = info_[oldIndex].name;
        if (oldIndex == templ.id().index) info_[ni].name += kCopySuffix;
        info_[ni].tag = info_[oldIndex].tag;
        n.layer = o.layer;
        n.activeSelf = (oldIndex == templ.id().index && o.asset) ? true : o.activeSelf;
        n.localPosition = o.localPosition;
        n.localRotation = o.localRotation;
        n.localScale = o.localScale;
        if (oldIndex == templ.id().index) {
            n.parent = kNone;
            n.localPosition = pos;
            n.localRotation = rot.normalized();
        } else {
            n.parent = copyOf(o.parent);  // a parent comes before its children
            info_[n.parent].children.push_back(ni);
        }
        n.activeInHierarchy = false;  // computed once the tree is complete
        indexName(ni);
    }
    // Components, in the same order, copied field for field. Copying touches no object, so the
    // template's lists stay as they are meanwhile.
    for (uint32_t oldIndex : order) {
        const uint32_t target = copyOf(oldIndex);
        const std::vector<ComponentId>& ids = info_[oldIndex].components;
        for (size_t k = 0; k < ids.size(); ++k) {
            Component* c = component(ids[k]);
            if (!c || c->removing_) continue;
            std::unique_ptr<Component> copy = c->type().clone(*c);
            Component* raw = copy.get();
            buildCreated_.push_back(attach(target, std::move(copy), c->type()));
            copies.push_back(raw);
        }
    }
    auto remap = [&](ObjectRef& r) {
        if (!r.alive()) return;
        const uint32_t to = copyOf(r.id().index);
        if (to != kNone) r = ref(to);
    };
    for (Component* c : copies) {
        for (const FieldDesc& f : c->type().fields) {
            if (f.kind == FieldKind::Object)
                remap(f.ref<ObjectRef>(*c));
            else if (f.kind == FieldKind::ObjectList)
                for (ObjectRef& r : f.ref<std::vector<ObjectRef>>(*c)) remap(r);
        }
    }
    uint32_t root = copyOf(templ.id().index);
    copyOrder_ = std::move(order);
    copyComponents_ = std::move(copies);
    refreshActive(root, true);
    endBuild();
    return ref(root);
}

void World::remove(ObjectRef obj, float delaySeconds) {
    ObjectData& d = data(obj.id());
    if (delaySeconds > 0.f) {
        delayed_.push({scaledTime_ + double(delaySeconds), delayedOrder_++, obj.id()});
        return;
    }
    if (d.removing) return;
    d.removing = true;
    objRemovals_.push_back(obj.id());
}

void World::keepAcrossLoads(ObjectRef obj) {
    ObjectData& d = data(obj.id());
    if (d.parent != kNone) setParent(obj.id(), {}, true);
    objects_[obj.id().index].persistent = true;
}

void World::destroyObjectNow(uint32_t index) {
    if (!objects_[index].used) return;
    // The lists are reused from one removal to the next (taken out while in use).
    std::vector<uint32_t> order = std::move(removalOrder_);
    std::vector<ComponentId> ids = std::move(removalIds_);
    order.clear();
    collectSubtree(index, order, false);
    // Components first (children before parents), so onRemove still sees the whole tree.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ids.assign(info_[*it].components.begin(), info_[*it].components.end());
        for (ComponentId cid : ids) destroyComponentNow(cid);
    }
    uint32_t parent = objects_[index].parent;
    if (parent != kNone) {
        auto& siblings = info_[parent].children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), index), siblings.end());
    }
    for (uint32_t i : order) {
        unindexName(i);
        // Keeps gen: the next occupant gets gen + 1, so old handles test as none.
        resetKeepingStorage(objects_[i], info_[i]);
        freeObjects_.push_back(i);
        --liveObjects_;
    }
    removalOrder_ = std::move(order);
    removalIds_ = std::move(ids);
}

// ---------------------------------------------------------------- components

const std::vector<Component*>& World::componentsOf(const ComponentType& type) const {
    if (type.index >= byType_.size()) return emptyList_;
    return byType_[type.index];
}

const std::vector<uint32_t>& World::objectsOf(const ComponentType& type) const {
    if (type.index >= objectsByType_.size()) return emptyIndices_;
    return objectsByType_[type.index];
}

ComponentId World::attach(uint32_t objIndex, std::unique_ptr<Component> c, const ComponentType& type) {
    uint32_t index;
    if (!freeComps_.empty()) {
        index = freeComps_.back();
        freeComps_.pop_back();
    } else {
        index = uint32_t(comps_.size());
        comps_.emplace_back();
    }
    ComponentSlot& s = comps_[index];
    uint32_t gen = s.gen + 1;
    if (gen == 0) gen = 1;
    s.gen = gen;
    s.typeIndex = type.index;
    ComponentId id{index, gen};
    Component* raw = c.get();
    raw->world_ = this;
    raw->type_ = &type;
    raw->object_ = ObjectId{objIndex, objects_[objIndex].gen};
    raw->id_ = id;
    raw->created_ = raw->started_ = raw->removing_ = raw->queuedStart_ = false;
    s.ptr = std::move(c);
    if (type.index >= byType_.size()) {
        byType_.resize(type.index + 1);
        typeOf_.resize(type.index + 1, nullptr);
        objectsByType_.resize(type.index + 1);
    }
    typeOf_[type.index] = &type;
    s.typeSlot = uint32_t(byType_[type.index].size());
    byType_[type.index].push_back(raw);
    objectsByType_[type.index].push_back(objIndex);
    info_[objIndex].components.push_back(id);
    if (type.hasTrigger) info_[objIndex].triggerComponents.push_back(raw);
    ++stats_.components;
    return id;
}

void World::created(Component& c) {
    c.created_ = true;
    guarded(c, "creation", [&] { c.onCreate(); });
}

void World::queueStart(Component& c) {
    if (c.queuedStart_ || c.started_ || c.removing_) return;
    c.queuedStart_ = true;
    pendingStart_.push_back(c.id_);
}

Component* World::addComponent(ObjectRef obj, const ComponentType& type) {
    data(obj.id());
    ComponentId id = attach(obj.id().index, type.make(), type);
    Component* c = component(id);
    if (buildDepth_ > 0) {
        buildCreated_.push_back(id);
    } else if (objects_[obj.id().index].activeInHierarchy) {
        created(*c);
        if (component(id)) queueStart(*c);
    }
    return c;
}

void World::removeComponent(Component& c) {
    if (c.removing_) return;
    c.removing_ = true;
    compRemovals_.push_back(c.id_);
}

void Component::removeSelf() {
    world_->removeComponent(*this);
}

void World::destroyComponentNow(ComponentId id) {
    Component* c = component(id);
    if (!c) return;
    guarded(*c, "removal", [&] { c->onRemove(); });
    ComponentSlot& s = comps_[id.index];
    auto& list = byType_[c->type_->index];
    auto& objectsList = objectsByType_[c->type_->index];
    uint32_t slot = s.typeSlot;
    if (slot < list.size() && list[slot] == c) {
        Component* last = list.back();
        list[slot] = last;
        objectsList[slot] = objectsList.back();
        comps_[last->id_.index].typeSlot = slot;
        list.pop_back();
        objectsList.pop_back();
    }
    if (alive(c->object_)) {
        ObjectInfo& info = info_[c->object_.index];
        std::erase(info.components, id);
        if (c->type_->hasTrigger) std::erase(info.triggerComponents, c);
    }
    // Only a started component with a frame step is on the update list.
    if (c->started_ && c->type_->hasUpdate) updateListDirty_ = true;
    s.ptr.reset();
    ++componentsDestroyed_;
    freeComps_.push_back(id.index);
    --stats_.components;
}

// ---------------------------------------------------------------- builds

void World::beginBuild() {
    ++buildDepth_;
}

void World::endBuild() {
    if (--buildDepth_ > 0) return;
    // The lists keep their storage for the next build (a callback below may build again).
    std::vector<ComponentId> pending = std::move(buildPending_);
    std::vector<Component*> toCreate = std::move(buildToCreate_);
    pending.clear();
    toCreate.clear();
    pending.swap(buildCreated_);
    // Creation callbacks run only once every object of the build exists. Components of an
    // object that is inactive wait for its activation.
    for (ComponentId id : pending) {
        Component* c = component(id);
        if (c && !c->created_ && alive(c->object_) && objects_[c->object_.index].activeInHierarchy)
            toCreate.push_back(c);
    }
    for (Component* c : toCreate) {
        ComponentId id = c->id_;
        if (!component(id) || c->created_) continue;
        created(*c);
    }
    for (ComponentId id : pending) {
        Component* c = component(id);
        if (c && c->created_ && alive(c->object_) && objects_[c->object_.index].activeInHierarchy) queueStart(*c);
    }
    buildPending_ = std::move(pending);
    buildToCreate_ = std::move(toCreate);
}

// ---------------------------------------------------------------- messages

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Float:
            return "float";
        case ArgKind::Int:
            return "int";
        case ArgKind::Text:
            return "text";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

bool World::deliver(uint32_t objIndex, uint32_t msgId, const MessageArg& arg) {
    bool handled = false;
    // Handlers may add or remove components: walk a snapshot.
    // A component's class is read from the slot table, so the components without a handler
    // for this message are passed over without being touched.
    for (ComponentId cid : IdSnapshot(info_[objIndex].components)) {
        uint32_t typeIndex = 0;
        Component* c = component(cid, typeIndex);
        if (!c) continue;
        const MessageDesc* m = typeOf_[typeIndex]->message(msgId);
        if (!m || c->removing_) continue;
        if (!objects_[objIndex].used || !objects_[objIndex].activeInHierarchy) break;
        if (m->arg != arg.kind()) {
            logError("message '" + messageNameOf(msgId) + "' to '" + info_[objIndex].name + "': " + c->type_->name +
                     " expects " + argKindName(m->arg) + ", got " + argKindName(arg.kind()));
            argMismatch_ = true;
            continue;
        }
        handled = true;
        // A handler that fails ends only its own call; the sender and the other handlers go on.
        guarded(*c, "message handler", [&] { m->call(*c, arg); });
    }
    return handled;
}

bool World::send(ObjectRef target, std::string_view name, const MessageArg& arg) {
    if (!target.alive()) throw MissingObject("message '" + std::string(name) + "' sent to none");
    uint32_t id = internMessageName(name);
    uint32_t index = target.id().index;
    bool outerMismatch = std::exchange(argMismatch_, false);
    bool handled = objects_[index].activeInHierarchy && deliver(index, id, arg);
    // One line per failed message: a handler of the wrong argument kind has said so already.
    bool quiet = std::exchange(argMismatch_, outerMismatch);
    if (!handled && !quiet)
        logWarning("message '" + std::string(name) + "' to '" + info_[index].name + "' has no handler" +
                   (objects_[index].activeInHierarchy ? "" : " (the object is inactive)"));
    return handled;
}

bool World::broadcast(ObjectRef target, std::string_view name, const MessageArg& arg) {
    if (!target.alive()) throw MissingObject("message '" + std::string(name) + "' broadcast to none");
    uint32_t id = internMessageName(name);
    // The receivers are fixed before the first handler runs. A handler may broadcast in turn,
    // so each call owns the part of the scratch list from `first` on.
    const size_t first = broadcastScratch_.size();
    if (objects_[target.id().index].activeInHierarchy) {
        // Level by level, parents before children; inactive subtrees are skipped.
        broadcastScratch_.push_back(target.id());
        for (size_t i = first; i < broadcastScratch_.size(); ++i)
            for (uint32_t c : info_[broadcastScratch_[i].index].children)
                if (objects_[c].activeInHierarchy) broadcastScratch_.push_back({c, objects_[c].gen});
    }
    bool handled = false;
    bool outerMismatch = std::exchange(argMismatch_, false);
    const size_t last = broadcastScratch_.size();
    for (size_t i = first; i < last; ++i) {
        ObjectId oid = broadcastScratch_[i];
        if (!alive(oid) || !objects_[oid.index].activeInHierarchy) continue;
        handled |= deliver(oid.index, id, arg);
    }
    broadcastScratch_.resize(first);
    bool quiet = std::exchange(argMismatch_, outerMismatch);
    if (!handled && !quiet)
        logWarning("message '" + std::string(name) + "' broadcast to '" +
                   (target.alive() ? info_[target.id().index].name : std::string("?")) + "' has no handler");
    return handled;
}

void World::deliverTrigger(ObjectRef target, Collider& other) {
    if (!target.alive() || !objects_[target.id().index].activeInHierarchy) return;
    const ObjectId id = target.id();
    // A handler may add components (they have not started and hear nothing yet) or replace the
    // scene, which takes the object and its components with it: the list is read again for each
    // handler, and only while the object lives. Components are otherwise removed only at the end
    // of the frame, and one being removed still hears this frame's contacts.
    for (size_t i = 0; alive(id) && i < info_[id.index].triggerComponents.size(); ++i) {
        Component* c = info_[id.index].triggerComponents[i];
        if (c->started_) guarded(*c, "trigger contact", [&] { c->onTrigger(other); });
    }
}

// ---------------------------------------------------------------- scenes

void World::loadScene(std::string_view name) {
    pendingScene_ = std::string(name);
    sceneRequested_ = true;
}

bool World::loadSceneNow(std::string_view name) {
    if (inCallbacks_) {
        loadScene(name);
        return true;
    }
    return loadWithProvider(name);
}

bool World::loadWithProvider(std::string_view name) {
    std::string error;
    bool ok = false;
    if (!sceneProvider_) {
        error = "no scene provider: cannot load scene '" + std::string(name) + "'";
    } else {
        // Creation callbacks of the new scene run inside the load; a load they ask for waits.
        bool was = inCallbacks_;
        inCallbacks_ = true;
        ok = sceneProvider_->loadScene(*this, std::string(name), error);
        inCallbacks_ = was;
    }
    if (!ok) {
        logError(error);
        if (loadFailure_.empty()) loadFailure_ = error;
    }
    return ok;
}

void World::replaceScene(const std::string& name) {
    for (uint32_t i = 0; i < objects_.size(); ++i) {
        ObjectData& d = objects_[i];
        if (d.used && d.parent == kNone && !d.persistent) destroyObjectNow(i);
    }
    // Starts and removals queued for objects that are gone are dropped with them.
    sceneName_ = name;
    mainCamera_ = {};
    ++sceneLoads_;
    sceneStarting_ = true;
}

void World::doSceneLoad(const std::string& name) {
    logInfo("scene: " + name);
    loadWithProvider(name);
}

void World::drainMainThread() {
    // Work handed over from other threads runs like a callback: a failure is logged, the
    // frame goes on.
    mainThread_.drain([this](const std::exception& e) {
        ++stats_.callbackFailures;
        logError(std::string("main-thread work failed: ") + e.what());
    });
}

// ---------------------------------------------------------------- the frame

void World::runStarts() {
    for (ComponentId id : startBatch_) {
        Component* c = component(id);
        if (!c) continue;
        c->queuedStart_ = false;
        if (c->started_ || c->removing_) continue;
        if (!alive(c->object_) || !objects_[c->object_.index].activeInHierarchy) continue;  // re-queued on activation
        if (!c->created_) created(*c);
        if (!component(id)) continue;
        c->started_ = true;
        guarded(*c, "start", [&] { c->onStart(); });
        if (component(id) && c->type_->hasUpdate) updateList_.push_back({c, c->object_.index, id});
    }
    startBatch_.clear();
}

void World::reportFailure(const Component& c, const char* callback, const std::exception& e) {
    ++stats_.callbackFailures;
    const ObjectInfo* info = alive(c.object_) ? &info_[c.object_.index] : nullptr;
    logError(std::string(callback) + " of " + c.type().name + " on '" + (info ? info->name : std::string("?")) +
             "' failed: " + e.what());
}

void World::runUpdates(float dt) {
    // Nothing frees a component during the frame steps unless a scene is replaced from inside
    // one; only then is each entry checked against its slot before it is used.
    const uint64_t destroyed = componentsDestroyed_;
    for (const UpdateEntry& e : updateList_) {
        if (componentsDestroyed_ != destroyed && component(e.id) != e.comp) continue;
        if (e.comp->removing_ || !objects_[e.object].activeInHierarchy) continue;
        try {
            e.comp->onUpdate(dt);
        } catch (const std::exception& ex) {
            if (componentsDestroyed_ == destroyed || component(e.id) == e.comp) {
                reportFailure(*e.comp, "frame step", ex);
            } else {  // the step replaced the scene and its own component went with it
                ++stats_.callbackFailures;
                logError(std::string("frame step of a removed component failed: ") + ex.what());
            }
        }
    }
}

void World::endOfFrame() {
    while (!delayed_.empty() && delayed_.top().due <= scaledTime_) {
        ObjectId id = delayed_.top().id;
        delayed_.pop();
        if (alive(id) && !objects_[id.index].removing) {
            objects_[id.index].removing = true;
            objRemovals_.push_back(id);
        }
    }
    // onRemove callbacks may ask for more removals; keep going until none are left.
    for (int round = 0; round < 16 && (!compRemovals_.empty() || !objRemovals_.empty()); ++round) {
        compRemovalsDue_.clear();
        compRemovalsDue_.swap(compRemovals_);
        for (ComponentId id : compRemovalsDue_) destroyComponentNow(id);
        objRemovalsDue_.clear();
        objRemovalsDue_.swap(objRemovals_);
        for (ObjectId id : objRemovalsDue_)
            if (alive(id)) destroyObjectNow(id.index);
    }
    if (sceneRequested_) {
        sceneRequested_ = false;
        std::string name = std::move(pendingScene_);
        doSceneLoad(name);
    }
    dropFreedFromUpdateList();
    for (size_t i = 0; i < parts_.size(); ++i) parts_[i]->frameEnds(*this);  // the store is written
}

WorldPart& World::addPart(std::unique_ptr<WorldPart> part) {
    parts_.push_back(std::move(part));
    return *parts_.back();
}

void World::dropFreedFromUpdateList() {
    if (!updateListDirty_) return;
    updateListDirty_ = false;
    std::erase_if(updateList_, [this](const UpdateEntry& e) { return component(e.id) == nullptr; });
}

void World::setInputHook(const std::string& key, std::function<void(World&)> fn) {
    for (auto& h : inputHooks_) {
        if (h.first == key) {
            h.second = std::move(fn);
            return;
        }
    }
    inputHooks_.emplace_back(key, std::move(fn));
}

void World::frame(float realDt) {
    if (!(realDt > 0.f)) realDt = 0.f;
    if (realDt > kMaxFrameTime) realDt = kMaxFrameTime;
    dt_ = realDt * timeScale_;
    ++frame_;
    realTime_ += realDt;
    scaledTime_ += dt_;

    // Only components created before this frame began start in it; whatever step 1 or a
    // start creates waits for the next frame.
    startBatch_.swap(pendingStart_);
    // A scene replaced since the last frame (a load outside a frame) took components away.
    dropFreedFromUpdateList();
    inCallbacks_ = true;
    drainMainThread();                                                         // 1
    for (size_t i = 0; i < parts_.size(); ++i) parts_[i]->frameStarts(*this);  // 2: the input is latched
    for (size_t i = 0; i < inputHooks_.size(); ++i) {
        auto hook = inputHooks_[i].second;  // a hook may add hooks
        try {
            hook(*this);
        } catch (const std::exception& e) {
            logError("input hook '" + inputHooks_[i].first + "' failed: " + e.what());
        }
    }
    runStarts();                  // 3
    sceneStarting_ = false;       // the scene loaded before this frame has started
    if (dt_ > 0.f && physics_) {  // 4
        inPhysics_ = true;
        physics_->step(*this, dt_);
        inPhysics_ = false;
    }
    runUpdates(dt_);  // 5
    inCallbacks_ = false;
    endOfFrame();  // 6

    stats_.frame = frame_;
    stats_.objects = liveObjects_;
}

}  // namespace engine
