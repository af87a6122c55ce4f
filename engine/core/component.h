// Components, their self-descriptions and the registry of component classes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component_pool.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/message.h"
#include "engine/core/object_ref.h"
#include "engine/core/sprite.h"

namespace engine {

class World;
class Collider;
struct ComponentType;

// Base of every component. The engine calls, in the frame order of the world:
//   onCreate  when the object is created (scene load, template copy) or the component is added;
//             for an object that is inactive then, when it first becomes active;
//   onStart   once, in the first frame after creation in which the object is active;
//   onUpdate  every frame while the object is active, with the scaled frame time in seconds;
//   onTrigger when the physics reports that this object (or a collider below the rigid body on
//             it) began to overlap another collider;
//   onRemove  just before the component goes (its own removal or its object's).
class Component {
public:
    virtual ~Component() = default;

    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onUpdate(float dt) { (void)dt; }
    virtual void onTrigger(Collider& other) { (void)other; }
    virtual void onRemove() {}

    ObjectRef object() const { return ObjectRef(world_, object_); }
    World& world() const { return *world_; }
    ComponentId id() const { return id_; }
    const ComponentType& type() const { return *type_; }
    // Removes this component at the end of the frame. From now on it takes no frame steps;
    // it stays readable, and contacts and messages of this frame still reach it.
    void removeSelf();
    bool removing() const { return removing_; }
    bool started() const { return started_; }

    // Components live in pools (see component_pool.h): the registry makes each class's
    // components in that class's own pool; one made with new takes a shared pool of its size.
    static void* operator new(std::size_t size) {
        if (size > detail::ComponentPool::kMaxSize) return ::operator new(size);
        return detail::ComponentPool::forSize(size).allocate();
    }
    static void* operator new(std::size_t size, detail::ComponentPool& pool) {
        (void)size;  // never more than the pool's slot: the registry makes only its own class there
        return pool.allocate();
    }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size) noexcept {
        // The unsized forms of the global delete: compilers without sized deallocation (clang
        // before 19 by default) do not declare the sized ones.
        if (size > detail::ComponentPool::kMaxSize)
            ::operator delete(p);
        else
            detail::ComponentPool::release(p);
    }
    static void operator delete(void* p, detail::ComponentPool&) noexcept { detail::ComponentPool::release(p); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        (void)size;
        ::operator delete(p, align);
    }

private:
    friend class World;
    World* world_ = nullptr;
    const ComponentType* type_ = nullptr;
    ObjectId object_{};
    ComponentId id_{};
    bool created_ = false;
    bool started_ = false;
    bool removing_ = false;
    bool queuedStart_ = false;
};

// A handle to a component of type T; get() is null once it is gone.
template <class T>
class CompRef {
public:
    CompRef() = default;
    CompRef(World* w, ComponentId id) : world_(w), id_(id) {}
    T* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    World* world_ = nullptr;
    ComponentId id_{};
};

enum class FieldKind {
    Float,
    Int,
    Bool,
    Text,
    Vec2,
    Vec3,
    Color,
    Object,
    SpriteRef,
    FloatList,
    IntList,
    TextList,
    ObjectList,
    SpriteList,
};
const char* fieldKindName(FieldKind kind);

struct FieldDesc {
    std::string name;
    FieldKind kind;
    void* (*access)(Component&, const void* memberPtrStorage);
    alignas(std::max_align_t) unsigned char memberPtr[sizeof(void*) * 2];

    template <class V>
    V& ref(Component& c) const {
        return *static_cast<V*>(access(c, memberPtr));
    }
    void* raw(Component& c) const { return access(c, memberPtr); }
};

struct MessageDesc {
    uint32_t nameId;
    ArgKind arg;
    std::function<void(Component&, const MessageArg&)> call;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldDesc> fields;
    std::vector<MessageDesc> messages;
    bool hasUpdate = false;
    bool hasTrigger = false;
    uint32_t index = 0;  // position in the registry

    const FieldDesc* field(std::string_view n) const;
    const MessageDesc* message(uint32_t nameId) const {
        for (const MessageDesc& m : messages)
            if (m.nameId == nameId) return &m;
        return nullptr;
    }
};

template <class V>
inline constexpr bool kUnknownFieldType = false;

template <class V>
constexpr FieldKind fieldKindOf() {
    if constexpr (std::is_same_v<V, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<V, int32_t>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<V, std::string>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<V, Vec2>)
        return FieldKind::Vec2;
    else if constexpr (std::is_same_v<V, Vec3>)
        return FieldKind::Vec3;
    else if constexpr (std::is_same_v<V, Color>)
        return FieldKind::Color;
    else if constexpr (std::is_same_v<V, ObjectRef>)
        return FieldKind::Object;
    else if constexpr (std::is_same_v<V, Sprite>)
        return FieldKind::SpriteRef;
    else if constexpr (std::is_same_v<V, std::vector<float>>)
        return FieldKind::FloatList;
    else if constexpr (std::is_same_v<V, std::vector<int32_t>>)
        return FieldKind::IntList;
    else if constexpr (std::is_same_v<V, std::vector<std::string>>)
        return FieldKind::TextList;
    else if constexpr (std::is_same_v<V, std::vector<ObjectRef>>)
        return FieldKind::ObjectList;
    else if constexpr (std::is_same_v<V, std::vector<Sprite>>)
        return FieldKind::SpriteList;
    else
        static_assert(kUnknownFieldType<V>, "this member type cannot be a described field");
}

template <class T>
class Describe {
public:
    explicit Describe(ComponentType& t) : t_(t) {}

    template <class V, class B>
    Describe& field(std::string_view name, V B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        FieldDesc f;
        f.name = std::string(name);
        f.kind = fieldKindOf<V>();
        static_assert(sizeof(member) <= sizeof(f.memberPtr));
        std::memcpy(f.memberPtr, &member, sizeof(member));
        f.access = [](Component& c, const void* storage) -> void* {
            V B::*m;
            std::memcpy(&m, storage, sizeof(m));
            return &(static_cast<T&>(c).*m);
        };
        t_.fields.push_back(std::move(f));
        return *this;
    }

    Describe& message(std::string_view name, void (T::*fn)()) {
        return add(name, ArgKind::None, [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); });
    }
    Describe& message(std::string_view name, void (T::*fn)(float)) {
        return add(name, ArgKind::Float,
                   [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.asFloat()); });
    }
    Describe& message(std::string_view name, void (T::*fn)(int32_t)) {
        return add(name, ArgKind::Int,
                   [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.asInt()); });
    }
    Describe& message(std::string_view name, void (T::*fn)(const std::string&)) {
        return add(name, ArgKind::Text,
                   [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.asText()); });
    }
    Describe& message(std::string_view name, void (T::*fn)(ObjectRef)) {
        return add(name, ArgKind::Object,
                   [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.asObject()); });
    }

private:
    Describe& add(std::string_view name, ArgKind kind, std::function<void(Component&, const MessageArg&)> fn) {
        t_.messages.push_back({internMessageName(name), kind, std::move(fn)});
        return *this;
    }
    ComponentType& t_;
};

// The registry of component classes, filled by ENGINE_COMPONENT at static initialisation.
class ComponentRegistry {
public:
    static ComponentRegistry& instance();
    const ComponentType* find(std::string_view name) const;
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }
    ComponentType& add(std::string name);
    template <class T>
    static const ComponentType& typeOf();

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

namespace detail {
template <class T>
struct TypeSlot {
    static inline const ComponentType* type = nullptr;
};

template <class T>
struct HasDescribe {
    template <class U>
    static auto test(int) -> decltype(U::describe(std::declval<Describe<U>&>()), std::true_type{});
    template <class U>
    static std::false_type test(...);
    static constexpr bool value = decltype(test<T>(0))::value;
};

template <class T>
const ComponentType& registerComponent(const char* name) {
    ComponentType& t = ComponentRegistry::instance().add(name);
    if constexpr (sizeof(T) <= ComponentPool::kMaxSize && alignof(T) <= ComponentPool::kMaxAlign) {
        t.make = [] { return std::unique_ptr<Component>(new (poolOf<T>()) T()); };
        t.clone = [](const Component& c) {
            return std::unique_ptr<Component>(new (poolOf<T>()) T(static_cast<const T&>(c)));
        };
    } else {
        t.make = [] { return std::unique_ptr<Component>(new T()); };
        t.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    }
    t.hasUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)(float)>;
    t.hasTrigger = !std::is_same_v<decltype(&T::onTrigger), void (Component::*)(Collider&)>;
    if constexpr (HasDescribe<T>::value) {
        Describe<T> d(t);
        T::describe(d);
    }
    TypeSlot<T>::type = &t;
    return t;
}
}  // namespace detail

namespace detail {
// Whether a component is a T (its class or a base of it). Every component of one registered
// class has that same class, so the answer is found once per class with a dynamic_cast and
// kept; looking up a component by class then costs a table read instead of a cast.
template <class T>
class ComponentCast {
public:
    // With the class index known beforehand, a component of another class is passed over
    // without being touched.
    static T* fromSlot(Component* c, uint32_t typeIndex) {
        if (!c) return nullptr;
        if constexpr (requires { static_cast<T*>(std::declval<Component*>()); }) {
            const Table& t = table();
            if (typeIndex < t.size) {
                const int8_t known = t.answers[typeIndex].load(std::memory_order_relaxed);
                if (known > 0) return static_cast<T*>(c);
                if (known == 0) return nullptr;
            }
        }
        return cast(c);
    }

    static T* cast(Component* c) {
        if (!c) return nullptr;
        if constexpr (requires { static_cast<T*>(std::declval<Component*>()); }) {
            const Table& t = table();
            const uint32_t i = c->type().index;
            if (i < t.size) {
                const int8_t known = t.answers[i].load(std::memory_order_relaxed);
                if (known > 0) return static_cast<T*>(c);
                if (known == 0) return nullptr;
                T* r = dynamic_cast<T*>(c);
                t.answers[i].store(r ? 1 : 0, std::memory_order_relaxed);
                return r;
            }
        }
        return dynamic_cast<T*>(c);
    }

private:
    struct Table {
        size_t size = 0;
        std::unique_ptr<std::atomic<int8_t>[]> answers;  // -1 not known yet, 0 no, 1 yes
    };
    static const Table& table();
};
}  // namespace detail

template <class T>
const ComponentType& ComponentRegistry::typeOf() {
    const ComponentType* t = detail::TypeSlot<T>::type;
    if (!t) throw std::logic_error("component class used before it was registered");
    return *t;
}

template <class T>
const typename detail::ComponentCast<T>::Table& detail::ComponentCast<T>::table() {
    // Sized by the classes registered when first asked (all of them, once main runs); a class
    // registered later is cast each time.
    static const Table t = [] {
        Table n;
        n.size = ComponentRegistry::instance().types().size();
        n.answers = std::make_unique<std::atomic<int8_t>[]>(n.size);
        for (size_t i = 0; i < n.size; ++i) n.answers[i].store(-1, std::memory_order_relaxed);
        return n;
    }();
    return t;
}

}  // namespace engine

// Registers a component class under its own name. Put it once in the class's .cpp file.
#define ENGINE_COMPONENT(T)                                                                                            \
    namespace {                                                                                                        \
    [[maybe_unused]] const ::engine::ComponentType& engineRegistered_##T = ::engine::detail::registerComponent<T>(#T); \
    }
