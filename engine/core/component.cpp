#include "engine/core/component.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/text_map.h"

namespace engine {

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Float:
            return "a number";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Text:
            return "a text";
        case FieldKind::Vec2:
            return "[x, y]";
        case FieldKind::Vec3:
            return "[x, y, z]";
        case FieldKind::Color:
            return "a colour [r, g, b(, a)] or \"#rrggbb(aa)\"";
        case FieldKind::Object:
            return "an object reference {\"ref\": id} or {\"prefab\": path} or null";
        case FieldKind::SpriteRef:
            return "a sprite name";
        case FieldKind::FloatList:
            return "a list of numbers";
        case FieldKind::IntList:
            return "a list of whole numbers";
        case FieldKind::TextList:
            return "a list of texts";
        case FieldKind::ObjectList:
            return "a list of object references";
        case FieldKind::SpriteList:
            return "a list of sprite names";
    }
    return "?";
}

const FieldDesc* ComponentType::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

ComponentType& ComponentRegistry::add(std::string name) {
    if (find(name)) throw std::logic_error("component class '" + name + "' registered twice");
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->index = uint32_t(types_.size());
    types_.push_back(std::move(t));
    return *types_.back();
}

namespace {
using NameMap = TextMap<uint32_t>;
struct NameTable {
    std::mutex mutex;
    NameMap ids;
    std::vector<const std::string*> names;
};
NameTable& messageNames() {
    static NameTable t;
    return t;
}
NameTable& spriteNames() {
    static NameTable t;
    return t;
}
uint32_t intern(NameTable& t, std::string_view name) {
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    uint32_t id = uint32_t(t.names.size()) + 1;
    auto [pos, ok] = t.ids.emplace(std::string(name), id);
    (void)ok;
    t.names.push_back(&pos->first);
    return id;
}
const std::string& nameOf(NameTable& t, uint32_t id) {
    static const std::string empty;
    std::lock_guard lock(t.mutex);
    if (id == 0 || id > t.names.size()) return empty;
    return *t.names[id - 1];
}
}  // namespace

uint32_t internMessageName(std::string_view name) {
    // Every send names its message, nearly always with a text literal of the code. Each thread
    // keeps a small table indexed by where the text lives; a hit is confirmed by comparing the
    // text itself, so a reused address can never give a wrong id.
    // The table holds plain data only, so a thread reaches it without any set-up check;
    // a longer name than a slot holds always takes the shared table.
    struct Slot {
        const char* where;
        uint32_t size;
        uint32_t id;
        char text[48];
    };
    thread_local Slot slots[64];
    const size_t n = name.size();
    if (n > sizeof(Slot::text)) return intern(messageNames(), name);
    Slot& slot = slots[((reinterpret_cast<uintptr_t>(name.data()) >> 3) ^ n) & 63];
    if (slot.id != 0 && slot.where == name.data() && slot.size == n) {
        bool same = true;
        for (size_t i = 0; i < n; ++i) same &= slot.text[i] == name[i];
        if (same) return slot.id;
    }
    uint32_t id = intern(messageNames(), name);
    slot.where = name.data();
    slot.size = uint32_t(n);
    std::memcpy(slot.text, name.data(), n);
    slot.id = id;
    return id;
}
const std::string& messageNameOf(uint32_t id) {
    return nameOf(messageNames(), id);
}

Sprite Sprite::named(std::string_view name) {
    if (name.empty()) return {};
    return Sprite{intern(spriteNames(), name)};
}
const std::string& Sprite::name() const {
    return nameOf(spriteNames(), id);
}

}  // namespace engine
