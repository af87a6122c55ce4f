// Generational ids: an index into a slot array plus the generation of the slot's occupant.
// Generation 0 is never used, so a zero id is none.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t gen = 0;
    constexpr bool isNone() const { return gen == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

struct ComponentId {
    uint32_t index = 0;
    uint32_t gen = 0;
    constexpr bool isNone() const { return gen == 0; }
    constexpr bool operator==(const ComponentId&) const = default;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(const engine::ObjectId& id) const noexcept {
        return std::hash<uint64_t>()((uint64_t(id.gen) << 32) | id.index);
    }
};
