// The world: every scene object and component, the frame loop, messages and scene loads.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/math.h"
#include "engine/core/message.h"
#include "engine/core/object_ref.h"
#include "engine/core/random.h"
#include "engine/core/text_map.h"
#include "engine/core/translations.h"

namespace engine {

class World;
class Collider;
class AudioDevice;
class Digest;  // engine/core/world_hash.h
class Input;   // engine/input/input.h
class Store;   // engine/store/store.h

// A piece of the world that a module above the core keeps in it (the frame's input, the
// store): owned by the world and told when each frame starts (step 2, before the input hooks)
// and when it ends (after a scene load).
class WorldPart {
public:
    virtual ~WorldPart() = default;
    virtual void frameStarts(World&) {}
    virtual void frameEnds(World&) {}
    // Folds what the part keeps that belongs to the game's state into the world's digest
    // (engine/core/world_hash.h); the frame's input does not, it is gone by the frame's end.
    virtual void digest(const World&, Digest&) const {}
};

// Builds a scene's objects into the world by name; see engine/assets/scene_loader.h.
class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    // Validates the whole scene first; on failure it returns false with one clear message in
    // error (the file and the place in it) without touching the world. On success it calls
    // world.replaceScene().
    virtual bool loadScene(World& world, const std::string& name, std::string& error) = 0;
};

// Step 4 of the frame: the physics, given by the physics layer.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    // Advances by dt (> 0) and delivers the trigger contacts that began, via World::deliverTrigger.
    virtual void step(World& world, float dt) = 0;
};

// Work that runs when an object tree is about to be built; see World::replaceScene.
struct SceneBuild;

struct FrameStats {
    uint64_t frame = 0;
    size_t objects = 0;
    size_t components = 0;
    size_t callbackFailures = 0;
};

class World {
public:
    // The longest real time one frame may advance; a longer stall is cut to this.
    static constexpr float kMaxFrameTime = 1.f / 3.f;

    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    ObjectRef create(std::string_view name, ObjectRef parent = {});
    // An active object of that exact name, or none.
    ObjectRef find(std::string_view name) const;
    // Copies a template's whole tree (every component and field; references inside the tree
    // point at the copies). The copy is a root at pos/rot, named like the template plus a suffix.
    ObjectRef instantiate(ObjectRef templ, Vec3 pos, Quat rot);
    ObjectRef instantiate(ObjectRef templ);
    void remove(ObjectRef obj, float delaySeconds = 0.f);
    // The object (made a root if needed) survives scene loads with its subtree.
    void keepAcrossLoads(ObjectRef obj);
    std::vector<ObjectRef> roots() const;
    // Every root, templates too, in the order the objects were created (which slot an object
    // takes plays no part).
    std::vector<ObjectRef> rootsInCreationOrder() const;
    size_t objectCount() const { return liveObjects_; }
    ObjectRef mainCamera() const { return mainCamera_; }
    void setMainCamera(ObjectRef cam) { mainCamera_ = cam; }

    // ---- components ----
    Component* addComponent(ObjectRef obj, const ComponentType& type);
    template <class T>
    T& addComponent(ObjectRef obj) {
        return static_cast<T&>(*addComponent(obj, ComponentRegistry::typeOf<T>()));
    }
    void removeComponent(Component& c);
    Component* component(ComponentId id) const {
        if (id.index >= comps_.size() || id.gen == 0) return nullptr;
        const ComponentSlot& s = comps_[id.index];
        return s.gen == id.gen ? s.ptr.get() : nullptr;
    }
    // The same, with the component's class index, read from the world's own table (lookups by
    // class pass over other classes without touching their components).
    Component* component(ComponentId id, uint32_t& typeIndex) const {
        if (id.index >= comps_.size() || id.gen == 0) return nullptr;
        const ComponentSlot& s = comps_[id.index];
        if (s.gen != id.gen) return nullptr;
        typeIndex = s.typeIndex;
        return s.ptr.get();
    }
    // Live components of one class (also those being removed this frame).
    const std::vector<Component*>& componentsOf(const ComponentType& type) const;
    template <class T>
    const std::vector<Component*>& componentsOf() const {
        return componentsOf(ComponentRegistry::typeOf<T>());
    }
    const std::vector<ComponentId>& componentIds(ObjectId obj) const { return info(obj).components; }
    // How many components have been freed so far: while it stays the same, a component seen
    // earlier is still where it was.
    uint64_t componentsFreed() const { return componentsDestroyed_; }
    // The object index of each component in componentsOf(type), in the same order: a step over
    // one class can fetch the objects' data ahead without first reading the components.
    const std::vector<uint32_t>& objectsOf(const ComponentType& type) const;

    // ---- messages ----
    // Delivered at once to every handler on the target (send) or on the target and all its
    // descendants (broadcast), active objects only. No handler anywhere: one log line.
    // Returns whether a handler ran. A none target throws MissingObject.
    bool send(ObjectRef target, std::string_view name, const MessageArg& arg = {});
    bool broadcast(ObjectRef target, std::string_view name, const MessageArg& arg = {});
    // Called by the physics: trigger contact of other with the object target.
    void deliverTrigger(ObjectRef target, Collider& other);

    // ---- scenes ----
    // Takes effect at the end of the frame.
    void loadScene(std::string_view name);
    // Immediately (outside a frame: boot, tests). Asked from inside a callback it would pull
    // the scene away under the running code, so there it waits for the end of the frame like
    // loadScene (and returns true).
    bool loadSceneNow(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    // The message of the first scene load that failed (logged once when it failed), empty while
    // none has. Nothing of that scene was built and the old one stays, but the game cannot go
    // where it meant to: the platform stops the game and shows the message.
    const std::string& loadFailure() const { return loadFailure_; }
    // How many scene loads have taken effect (a scene loaded again counts again).
    uint64_t sceneLoads() const { return sceneLoads_; }
    void setSceneProvider(SceneProvider* p) { sceneProvider_ = p; }
    SceneProvider* sceneProvider() const { return sceneProvider_; }
    // Used by scene providers once a scene is validated: removes every object that does not
    // survive loads and names the new scene. The provider then builds with beginBuild/endBuild.
    void replaceScene(const std::string& name);
    // Objects created between beginBuild and endBuild get their creation callbacks only at
    // endBuild, all of them after every object exists.
    void beginBuild();
    void endBuild();
    // An inactive template that lookups, drawing and callbacks ignore; copies of it are active.
    void markAsset(ObjectRef obj);
    bool isAsset(ObjectId obj) const;

    // ---- the frame ----
    // One frame of the frame model with realDt seconds of real time since the last frame.
    void frame(float realDt);
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float deltaTime() const { return dt_; }
    double scaledTime() const { return scaledTime_; }
    double realTime() const { return realTime_; }
    uint64_t frameCount() const { return frame_; }
    bool inPhysicsStep() const { return inPhysics_; }
    // Work run in every frame right after the input is latched, before any start or frame
    // step (the on-screen joysticks turn touches into axes there). One hook per key: setting
    // a key again replaces its hook. A failing hook is logged and the frame goes on.
    void setInputHook(const std::string& key, std::function<void(World&)> fn);
    const FrameStats& stats() const { return stats_; }
    // Whether what the world holds may be drawn now: not between a scene load and the frame
    // that runs the first-active callbacks of its components (a scene shown before then shows
    // its parts where the scene file put them, before its components placed or hid them). The
    // platform then keeps the last picture on screen.
    bool readyToDraw() const { return !sceneStarting_; }

    // ---- services ----
    Random& random() { return random_; }
    const Random& random() const { return random_; }
    // The persistent store (engine/store/store.h): one in memory unless setStore gave another.
    // A change is written out at the end of the frame.
    Store& store() {
        if (!store_) return makeStore();
        return *store_;
    }
    // The store in use, or null while nothing has asked for one.
    const Store* storeIfMade() const { return store_; }
    void setStore(Store* s);  // null: back to the world's memory store
    // The frame's input (engine/input/input.h), latched at the start of every frame.
    Input& input() {
        if (!input_) return makeInput();
        return *input_;
    }
    MainThreadQueue& mainThread() { return mainThread_; }
    void setPhysics(PhysicsStepper* p) { physics_ = p; }
    PhysicsStepper* physics() const { return physics_; }
    AudioDevice* audio() const { return audio_; }
    void setAudio(AudioDevice* a) { audio_ = a; }
    // The device's system language by name ("Russian", "English", ...).
    const std::string& systemLanguage() const { return language_; }
    void setSystemLanguage(std::string lang) { language_ = std::move(lang); }
    // The game's texts in other languages (drawn in the system language).
    Translations& translations() { return translations_; }
    const Translations& translations() const { return translations_; }
    // What to draw for a text in the system language (see Translations::shown).
    std::string_view shownText(std::string_view text, std::string& scratch) const {
        return translations_.shown(language_, text, scratch);
    }
    // The screen the game is drawn on, in pixels.
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    // Device pixels per point, the unit of sizes meant for a finger: a CSS pixel in the
    // browser (its device pixel ratio); 1 on the desktop and headless unless the platform says
    // otherwise.
    float pixelRatio() const { return pixelRatio_; }
    void setPixelRatio(float ratio) { pixelRatio_ = ratio > 0.f ? ratio : 1.f; }
    // The screen's edges a notch, rounded corners or a system bar may cover, in pixels; the
    // screen-space layout keeps buttons, texts and joysticks inside.
    ScreenInsets safeArea() const { return safeArea_; }
    void setSafeArea(ScreenInsets pixels) { safeArea_ = pixels; }
    // Keeps a part for the world's life; parts are told of a frame in the order they came.
    WorldPart& addPart(std::unique_ptr<WorldPart> part);
    const std::vector<std::unique_ptr<WorldPart>>& parts() const { return parts_; }
    // The first part of class T the world keeps, or null.
    template <class T>
    T* part() const {
        for (const auto& p : parts_)
            if (auto* t = dynamic_cast<T*>(p.get())) return t;
        return nullptr;
    }

    // ---- the object store, for ObjectRef and the engine's systems ----
    // A removed object's slot keeps its generation until it is reused, so `used` decides.
    // A slot never used has generation 0 and is not in use, so a none id never passes.
    bool alive(ObjectId id) const {
        if (id.index >= objects_.size()) return false;
        const ObjectData& d = objects_[id.index];
        return d.used && d.gen == id.gen;
    }
    struct ObjectData;
    ObjectData& data(ObjectId id) {  // throws MissingObject when gone
        if (!alive(id)) missingObject();
        return objects_[id.index];
    }
    const ObjectData& data(ObjectId id) const {
        if (!alive(id)) missingObject();
        return objects_[id.index];
    }
    struct ObjectInfo;
    ObjectInfo& info(ObjectId id) {  // throws MissingObject when gone
        if (!alive(id)) missingObject();
        return info_[id.index];
    }
    const ObjectInfo& info(ObjectId id) const {
        if (!alive(id)) missingObject();
        return info_[id.index];
    }
    // An object's world matrix: its parent's (kept in a cache the queries refresh, so like the
    // rest of the world it belongs to the main thread) times its own local one.
    Affine worldMatrix(ObjectId id) const {
        const ObjectData& d = data(id);
        if (d.parent == kNone) return Affine::trs(d.localPosition, d.localRotation, d.localScale);
        return childWorldMatrix(d);
    }
    // The world matrices of the objects at these indices (each in use), in order: the matrix of
    // a parent that several of them share is worked out (or checked) once.
    void worldMatrices(const uint32_t* objects, size_t count, Affine* out) const;
    Vec3 worldPosition(ObjectId id) const {
        const ObjectData& d = data(id);
        return d.parent == kNone ? d.localPosition : childWorldPosition(d);
    }
    Quat worldRotation(ObjectId id) const {
        const ObjectData& d = data(id);
        return d.parent == kNone ? d.localRotation : childWorldRotation(d);
    }
    void setWorldPosition(ObjectId id, Vec3 p) {
        ObjectData& d = data(id);
        if (d.parent == kNone)
            d.localPosition = p;
        else
            setChildWorldPosition(d, p);
    }
    void setWorldRotation(ObjectId id, Quat q) {
        ObjectData& d = data(id);
        if (d.parent == kNone)
            d.localRotation = q.normalized();
        else
            setChildWorldRotation(d, q);
    }
    // Moves by v given in the object's own frame (rotated, not scaled); see ObjectRef::translateSelf.
    void translateSelf(ObjectId id, Vec3 v);
    void setName(ObjectId id, std::string_view name);
    void setActive(ObjectId id, bool active);
    void setParent(ObjectId id, ObjectId parent, bool keepWorld);
    ObjectRef ref(uint32_t index) const { return ObjectRef(const_cast<World*>(this), {index, objects_[index].gen}); }
    // Every object slot's data, by object index, without a handle check: for the engine's
    // steps over componentsOf/objectsOf, whose objects stay in use while a component of theirs
    // is listed. The pointer holds until the next object is created.
    ObjectData* objectSlots() { return objects_.data(); }
    const ObjectData* objectSlots() const { return objects_.data(); }

    // An object's record is kept in two parts by the same object index: what the frame's steps
    // over many objects read (ObjectData: whether it is in use and active, its layer, parent and
    // local transform) and the rest (ObjectInfo), so that a step over objects passes over nothing
    // it does not read. A freed slot is reset field by field (resetKeepingStorage in world.cpp):
    // a new field needs its line there.
    struct ObjectData {
        uint32_t gen = 0;
        bool used = false;
        bool activeSelf = true;
        bool activeInHierarchy = true;
        bool persistent = false;
        bool asset = false;
        bool removing = false;
        int layer = 0;
        uint32_t parent = kNone;
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale{1, 1, 1};
    };
    struct ObjectInfo {
        std::string name;
        std::string tag;
        std::vector<uint32_t> children;
        std::vector<ComponentId> components;
        // Those of its components with a trigger handler, in the order they were added: a
        // contact reaches only them.
        std::vector<Component*> triggerComponents;
        uint64_t serial = 0;  // how many objects the world had created before this one
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Runs fn and reports a failure (a MissingObject or other exception) as one log line.
    template <class F>
    void guarded(Component& c, const char* callback, F&& fn);
    // The log line of a callback that failed.
    void reportFailure(const Component& c, const char* callback, const std::exception& e);

private:
    struct ComponentSlot {
        uint32_t gen = 0;
        uint32_t typeIndex = 0;  // the component's class in the registry
        std::unique_ptr<Component> ptr;
        uint32_t typeSlot = 0;  // index in byType_[type]
    };
    struct DelayedRemoval {
        double due;
        uint64_t order;
        ObjectId id;
        bool operator>(const DelayedRemoval& o) const { return due != o.due ? due > o.due : order > o.order; }
    };

    // The world matrix of each object, kept until its own local transform, its parent or the
    // parent's matrix changes. Local transforms are written in many places (the physics moves
    // bodies through data()), so a cached matrix is checked against the values it was made from
    // instead of relying on every writer to say so. The result is the very same matrix the
    // parent chain gives, bit for bit.
    struct TransformCache {
        uint64_t stamp = 0;        // 0: nothing cached; otherwise unique to this computation
        uint64_t parentStamp = 0;  // the parent's stamp when this was made
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        uint32_t parent = kNone;
        uint64_t checkedIn = 0;  // the worldMatrices call that last checked it
        Affine world;
    };
    // query: the worldMatrices call under way (0: none); it checks each matrix once.
    const Affine& cachedWorldMatrix(uint32_t index, uint64_t query = 0) const;
    Affine childWorldMatrix(const ObjectData& d) const;

    [[noreturn]] static void missingObject();
    Vec3 childWorldPosition(const ObjectData& d) const;
    void setChildWorldPosition(ObjectData& d, Vec3 p);
    Quat childWorldRotation(const ObjectData& d) const;
    void setChildWorldRotation(ObjectData& d, Quat q);
    uint32_t allocObject();
    ComponentId attach(uint32_t objIndex, std::unique_ptr<Component> c, const ComponentType& type);
    void created(Component& c);
    void queueStart(Component& c);
    void refreshActive(uint32_t index, bool parentActive);
    void collectSubtree(uint32_t index, std::vector<uint32_t>& out, bool activeOnly) const;
    void destroyObjectNow(uint32_t index);
    void destroyComponentNow(ComponentId id);
    void indexName(uint32_t index);
    void unindexName(uint32_t index);
    bool deliver(uint32_t objIndex, uint32_t msgId, const MessageArg& arg);
    void runStarts();
    void drainMainThread();
    bool loadWithProvider(std::string_view name);
    void runUpdates(float dt);
    void endOfFrame();
    void dropFreedFromUpdateList();
    void doSceneLoad(const std::string& name);

    std::vector<ObjectData> objects_;
    std::vector<ObjectInfo> info_;                    // by object index, beside objects_
    mutable std::vector<TransformCache> transforms_;  // by object index, beside objects_
    mutable uint64_t transformStamp_ = 0;
    mutable uint64_t matrixQueries_ = 0;
    std::vector<uint32_t> freeObjects_;
    size_t liveObjects_ = 0;
    uint64_t objectsCreated_ = 0;
    std::vector<ComponentSlot> comps_;
    std::vector<uint32_t> freeComps_;
    std::vector<std::vector<Component*>> byType_;
    std::vector<std::vector<uint32_t>> objectsByType_;  // beside byType_: each one's object index
    std::vector<const ComponentType*> typeOf_;          // by class index, once a component of it exists
    // The objects of each name in the order they took it; find returns the first active one.
    // A removed object leaves a hole (kNone) where it stood, so a removal does not walk the
    // list; the holes are squeezed out once they outnumber the objects still listed.
    struct NameList {
        std::vector<uint32_t> slots;  // object indices, kNone for a hole
        uint32_t first = 0;           // no object stands before this place
        uint32_t live = 0;            // entries that are not holes
    };
    TextMap<NameList> names_;
    NameList* listOf(std::string_view name);  // null when no object has the name
    std::vector<uint32_t> namePos_;           // by object index: its place in its name's list
    std::vector<uint32_t> removalOrder_;      // destroyObjectNow's lists, kept for their storage
    // instantiate's lists, kept for their storage, and where each template object was copied to
    struct CopyTarget {
        uint64_t stamp = 0;
        uint32_t index = kNone;
    };
    std::vector<uint32_t> copyOrder_;
    std::vector<Component*> copyComponents_;
    std::vector<CopyTarget> copyTargets_;
    uint64_t copyStamp_ = 0;
    std::vector<ComponentId> removalIds_;

    std::vector<ComponentId> pendingStart_;
    std::vector<ComponentId> startBatch_;  // the starts due in this frame (queued before it began)
    // The components that take frame steps, in the order they started, with what a step
    // reads kept beside each so the loop touches only the component and its object.
    struct UpdateEntry {
        Component* comp;
        uint32_t object;  // the component's object index (a component never changes object)
        ComponentId id;
    };
    std::vector<UpdateEntry> updateList_;
    uint64_t componentsDestroyed_ = 0;  // grows whenever a component's memory is freed
    std::vector<ComponentId> compRemovals_;
    std::vector<ObjectId> objRemovals_;
    std::vector<ComponentId> compRemovalsDue_;  // the round of removals under way (kept for its capacity)
    std::vector<ObjectId> objRemovalsDue_;
    std::priority_queue<DelayedRemoval, std::vector<DelayedRemoval>, std::greater<>> delayed_;
    uint64_t delayedOrder_ = 0;
    bool updateListDirty_ = false;

    int buildDepth_ = 0;
    std::vector<ComponentId> buildCreated_;
    std::vector<ComponentId> buildPending_;  // endBuild's lists, kept for their storage
    std::vector<Component*> buildToCreate_;

    std::string sceneName_;
    std::string pendingScene_;
    bool sceneRequested_ = false;
    bool sceneStarting_ = false;  // a scene was loaded and its components have not started yet
    uint64_t sceneLoads_ = 0;
    std::string loadFailure_;
    bool inCallbacks_ = false;  // steps 1 to 5 of a frame
    SceneProvider* sceneProvider_ = nullptr;
    PhysicsStepper* physics_ = nullptr;
    AudioDevice* audio_ = nullptr;
    ObjectRef mainCamera_;

    float timeScale_ = 1.f;
    float dt_ = 0.f;
    double scaledTime_ = 0;
    double realTime_ = 0;
    uint64_t frame_ = 0;
    bool inPhysics_ = false;
    FrameStats stats_;

    Random random_;
    // Made on first use by the modules that know their types (engine/store/store.cpp,
    // engine/input/input.cpp); the world owns them among its parts.
    Store& makeStore();
    Input& makeInput();
    std::vector<std::unique_ptr<WorldPart>> parts_;
    Store* store_ = nullptr;
    Store* memoryStore_ = nullptr;
    Input* input_ = nullptr;
    Vec2 screen_{1280, 720};
    float pixelRatio_ = 1.f;
    ScreenInsets safeArea_;
    MainThreadQueue mainThread_;
    std::string language_ = "English";
    Translations translations_;
    std::vector<Component*> emptyList_;
    std::vector<uint32_t> emptyIndices_;
    std::vector<ObjectId> broadcastScratch_;  // receivers of the broadcasts under way
    bool argMismatch_ = false;                // the message under way met a handler of another kind
    std::vector<std::pair<std::string, std::function<void(World&)>>> inputHooks_;
};

// ---- inline templates ----

template <class F>
void World::guarded(Component& c, const char* callback, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportFailure(c, callback, e);
    }
}

inline bool ObjectRef::alive() const {
    return world_ && world_->alive(id_);
}

inline World& ObjectRef::w() const {
    if (!world_ || !world_->alive(id_)) missing();
    return *world_;
}
inline bool ObjectRef::isNone() const {
    return !alive();
}
inline ObjectRef::operator bool() const {
    return alive();
}

inline Vec3 ObjectRef::position() const {
    if (!world_) missing();
    return world_->worldPosition(id_);
}

inline void ObjectRef::setPosition(Vec3 p) const {
    if (!world_) missing();
    world_->setWorldPosition(id_, p);
}

inline Vec3 ObjectRef::localPosition() const {
    if (!world_) missing();
    return world_->data(id_).localPosition;
}

inline void ObjectRef::setLocalPosition(Vec3 p) const {
    if (!world_) missing();
    world_->data(id_).localPosition = p;
}

inline Quat ObjectRef::rotation() const {
    if (!world_) missing();
    return world_->worldRotation(id_);
}

inline void ObjectRef::setRotation(Quat q) const {
    if (!world_) missing();
    world_->setWorldRotation(id_, q);
}

inline Quat ObjectRef::localRotation() const {
    if (!world_) missing();
    return world_->data(id_).localRotation;
}

inline void ObjectRef::setLocalRotation(Quat q) const {
    if (!world_) missing();
    world_->data(id_).localRotation = q.normalized();
}

inline Vec3 ObjectRef::localScale() const {
    if (!world_) missing();
    return world_->data(id_).localScale;
}

inline void ObjectRef::setLocalScale(Vec3 s) const {
    if (!world_) missing();
    world_->data(id_).localScale = s;
}

inline int ObjectRef::layer() const {
    if (!world_) missing();
    return world_->data(id_).layer;
}

inline bool ObjectRef::activeSelf() const {
    if (!world_) missing();
    return world_->data(id_).activeSelf;
}

inline bool ObjectRef::activeInHierarchy() const {
    if (!world_) missing();
    return world_->data(id_).activeInHierarchy;
}

template <class T>
T* ObjectRef::getComponent() const {
    World& wd = w();
    for (ComponentId cid : wd.componentIds(id_)) {
        uint32_t typeIndex = 0;
        Component* c = wd.component(cid, typeIndex);
        if (T* t = detail::ComponentCast<T>::fromSlot(c, typeIndex)) return t;
    }
    return nullptr;
}

template <class T>
T* ObjectRef::getComponentInChildren() const {
    if (T* c = getComponent<T>()) return c;
    for (int i = 0, n = childCount(); i < n; ++i)
        if (T* c = child(i).getComponentInChildren<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> ObjectRef::getComponentsInChildren() const {
    std::vector<T*> out;
    World& wd = w();
    for (ComponentId cid : wd.componentIds(id_)) {
        uint32_t typeIndex = 0;
        Component* c = wd.component(cid, typeIndex);
        if (T* t = detail::ComponentCast<T>::fromSlot(c, typeIndex)) out.push_back(t);
    }
    for (int i = 0, n = childCount(); i < n; ++i) {
        auto sub = child(i).getComponentsInChildren<T>();
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T& ObjectRef::addComponent() const {
    return w().addComponent<T>(*this);
}

template <class T>
T* CompRef<T>::get() const {
    if (!world_) return nullptr;
    return static_cast<T*>(world_->component(id_));
}

}  // namespace engine
