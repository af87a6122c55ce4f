/*
 * Boils a World down to one 64-bit number by feeding its state, value by value, through a Digest
 * whose result depends on their order. hashWorld first builds a Walk that numbers the objects by
 * their position in the tree, then writes each object with its components and fields, turning
 * object references into those numbers. RunHash folds such hashes into a Digest of its own while
 * the game runs, and finish closes it.
 */
#include "engine/core/world_hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/world.h"

namespace engine {

namespace {
// Both multipliers are odd and each xor-shift can be undone, so two different inputs never give
// the same output. mix(0) is 0.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint64_t kNoObject = ~uint64_t(0);
constexpr uint32_t kUnlisted = ~uint32_t(0);

// Every object in the order of the walk: roots in creation order, each followed by its subtree.
struct Walk {
    std::vector<ObjectRef> order;
    std::vector<uint32_t> parentPlace;  // by place in the walk; kUnlisted for a root
    std::vector<uint32_t> placeOf;      // by object slot: its place in the walk

    // Depth first with its own stack, so a deep tree costs no call depth. Roots and children are
    // pushed last to first because the newest is popped first: roots A (children B, C) and D give
    // the order A, B, C, D and the parents kUnlisted, 0, 0, kUnlisted.
    explicit Walk(const World& world) {
        std::vector<std::pair<ObjectRef, uint32_t>> stack;
        const std::vector<ObjectRef> roots = world.rootsInCreationOrder();
        for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, kUnlisted});
        uint32_t maxIndex = 0;
        while (!stack.empty()) {
            auto [o, parent] = stack.back();
            stack.pop_back();
            const uint32_t place = uint32_t(order.size());
            order.push_back(o);
            parentPlace.push_back(parent);
            maxIndex = std::max(maxIndex, o.id().index);
            for (int i = o.childCount() - 1; i >= 0; --i) stack.push_back({o.child(i), place});
        }
        placeOf.assign(order.empty() ? 0 : size_t(maxIndex) + 1, kUnlisted);
        for (size_t i = 0; i < order.size(); ++i) placeOf[order[i].id().index] = uint32_t(i);
    }

    // The world check comes first, since another world's slot number could match an unrelated
    // object here. The bounds test covers slots above the highest one walked.
    uint64_t placeOfTarget(const World& world, const ObjectRef& target) const {
        if (target.world() != &world || !target.alive()) return kNoObject;
        const uint32_t index = target.id().index;
        return index < placeOf.size() && placeOf[index] != kUnlisted ? placeOf[index] : kNoObject;
    }
};

void addVec(Digest& d, Vec2 v) {
    d.add(v.x).add(v.y);
}
void addVec(Digest& d, Vec3 v) {
    d.add(v.x).add(v.y).add(v.z);
}

void addField(Digest& d, const World& world, const Walk& walk, const FieldDesc& f, Component& c) {
    // The kind keeps equal values of different types apart: an Int 0 and a false Bool would
    // otherwise both add just 0.
    d.add(uint32_t(f.kind));
    switch (f.kind) {
        case FieldKind::Float:
            d.add(f.ref<float>(c));
            break;
        case FieldKind::Int:
            d.add(f.ref<int32_t>(c));
            break;
        case FieldKind::Bool:
            d.add(f.ref<bool>(c));
            break;
        case FieldKind::Text:
            d.add(f.ref<std::string>(c));
            break;
        case FieldKind::Vec2:
            addVec(d, f.ref<Vec2>(c));
            break;
        case FieldKind::Vec3:
            addVec(d, f.ref<Vec3>(c));
            break;
        case FieldKind::Color: {
            const Color& col = f.ref<Color>(c);
            d.add(col.r).add(col.g).add(col.b).add(col.a);
            break;
        }
        case FieldKind::Object:
            d.add(walk.placeOfTarget(world, f.ref<ObjectRef>(c)));
            break;
        case FieldKind::SpriteRef:
            // By name: a sprite's number depends on the order names were first used in the process.
            d.add(f.ref<Sprite>(c).name());
            break;
        case FieldKind::FloatList: {
            const auto& list = f.ref<std::vector<float>>(c);
            // The length goes in first, so that elements can't be mistaken for the next field's
            // kind and value.
            d.add(uint64_t(list.size()));
            for (float v : list) d.add(v);
            break;
        }
        case FieldKind::IntList: {
            const auto& list = f.ref<std::vector<int32_t>>(c);
            d.add(uint64_t(list.size()));
            for (int32_t v : list) d.add(v);
            break;
        }
        case FieldKind::TextList: {
            const auto& list = f.ref<std::vector<std::string>>(c);
            d.add(uint64_t(list.size()));
            for (const std::string& v : list) d.add(v);
            break;
        }
        case FieldKind::ObjectList: {
            const auto& list = f.ref<std::vector<ObjectRef>>(c);
            d.add(uint64_t(list.size()));
            for (const ObjectRef& v : list) d.add(walk.placeOfTarget(world, v));
            break;
        }
        case FieldKind::SpriteList: {
            const auto& list = f.ref<std::vector<Sprite>>(c);
            d.add(uint64_t(list.size()));
            for (const Sprite& v : list) d.add(v.name());
            break;
        }
    }
}
}  // namespace

// The outer mix runs over the old state, so a value's position counts too. Without the offset, v =
// 0 would xor nothing into the state, as mix(0) is 0.
Digest& Digest::add(uint64_t v) {
    h_ = mix(h_ ^ mix(v + 0x9E3779B97F4A7C15ull));
    return *this;
}

// The bits of one float or double (copied as a whole number: Emscripten's library has no bit_cast).
Digest& Digest::add(float v) {
    static_assert(sizeof(float) == sizeof(uint32_t));
    if (v == 0) return add(uint64_t(0));
    // A NaN's sign and payload bits can differ between processors, so one fixed pattern stands for
    // them.
    if (std::isnan(v)) return add(uint64_t(0x7FC00000u));
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return add(uint64_t(bits));
}

Digest& Digest::add(double v) {
    static_assert(sizeof(double) == sizeof(uint64_t));
    if (v == 0) return add(uint64_t(0));
    if (std::isnan(v)) return add(uint64_t(0x7FF8000000000000ull));
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return add(bits);
}

// Packs the bytes eight to a word, the first in the lowest bits, by shifts that don't depend on
// the machine's byte order. "abc" adds 3, then 0x636261; the length tells it from the same text
// with zero bytes after it.
Digest& Digest::add(std::string_view text) {
    add(uint64_t(text.size()));
    uint64_t word = 0;
    int bytes = 0;
    for (char ch : text) {
        word |= uint64_t(static_cast<unsigned char>(ch)) << (8 * bytes);
        if (++bytes == 8) {
            add(word);
            word = 0;
            bytes = 0;
        }
    }
    if (bytes) add(word);
    return *this;
}

uint64_t hashWorld(const World& world) {
    const Walk walk(world);
    Digest d;
    d.add(uint64_t(walk.order.size()));
    for (size_t place = 0; place < walk.order.size(); ++place) {
        const ObjectRef o = walk.order[place];
        // Without the parent, a chain A-B-C and an A with children B and C would walk in the same
        // order and could hash alike.
        d.add(walk.parentPlace[place]);
        d.add(o.name()).add(o.tag()).add(int32_t(o.layer())).add(o.activeSelf()).add(world.isAsset(o.id()));
        addVec(d, o.localPosition());
        const Quat q = o.localRotation();
        d.add(q.x).add(q.y).add(q.z).add(q.w);
        addVec(d, o.localScale());
        const std::vector<ComponentId>& ids = world.componentIds(o.id());
        d.add(uint64_t(ids.size()));
        for (ComponentId id : ids) {
            Component* c = world.component(id);
            if (!c) {
                d.add(kNoObject);
                continue;
            }
            const ComponentType& type = c->type();
            d.add(type.name).add(c->started()).add(c->removing());
            for (const FieldDesc& f : type.fields) addField(d, world, walk, f, *c);
        }
    }
    d.add(world.frameCount()).add(world.timeScale()).add(world.scaledTime());
    d.add(world.sceneName()).add(world.sceneLoads());
    for (uint32_t s : world.random().state()) d.add(s);
    // What the modules above the core keep in the world: the store's keys and values.
    for (const auto& part : world.parts()) part->digest(world, d);
    return d.value();
}

uint64_t hashNames(const std::vector<std::string>& names) {
    Digest d;
    d.add(uint64_t(names.size()));
    for (const std::string& n : names) d.add(n);
    return d.value();
}

// Goes by the world's frame count, not by the number of calls: with every_ at 60 it samples at 60,
// 120 and so on. The constructor turns an interval of 0 into 1, so the division is valid.
bool RunHash::afterFrame(const World& world) {
    if (world.frameCount() % every_ != 0) return false;
    lastSample_ = hashWorld(world);
    digest_.add(lastSample_);
    ++samples_;
    return true;
}

// Call it once, at the end: it writes into digest_, so a second call folds the world and the
// events in again. samples_ and lastSample_ stay as afterFrame left them.
uint64_t RunHash::finish(const World& world, const std::vector<std::string>& events) {
    digest_.add(hashWorld(world)).add(hashNames(events));
    return digest_.value();
}

}  // namespace engine
