/*
 * Keeps the process-wide tables that turn names into component classes, message ids and sprite
 * ids. Classes are added to the registry one by one and found by a linear search over their names.
 * Message and sprite names share one interning scheme but have separate tables, so the same number
 * can mean a different name in each.
 */
#include "engine/core/component.h"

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
    // Built on the first call, so classes can register during static initialisation whatever the
    // order of the source files.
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
    // Each type has its own allocation, so references to it, such as the one registerComponent
    // keeps, survive the growth of the vector.
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->index = uint32_t(types_.size());
    types_.push_back(std::move(t));
    return *types_.back();
}

namespace {
using NameMap = TextMap<uint32_t>;
// The mutex guards both directions: ids maps a name to its id, and names[id - 1] points back to
// the name.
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
    // Ids start at 1, which leaves 0 for no name: the first name gets 1 and is read back from
    // names[0].
    uint32_t id = uint32_t(t.names.size()) + 1;
    auto [pos, ok] = t.ids.emplace(std::string(name), id);
    (void)ok;
    // Points at the map's own key rather than a copy, so the keys must not move when the map
    // grows.
    t.names.push_back(&pos->first);
    return id;
}
const std::string& nameOf(NameTable& t, uint32_t id) {
    static const std::string empty;
    std::lock_guard lock(t.mutex);
    // Id 0 or one not yet given out yields the shared empty string.
    if (id == 0 || id > t.names.size()) return empty;
    return *t.names[id - 1];
}
}  // namespace

uint32_t internMessageName(std::string_view name) {
    return intern(messageNames(), name);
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
