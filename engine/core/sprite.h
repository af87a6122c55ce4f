// A sprite named by its atlas entry ("enemies/human_head_1"); the renderer resolves the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct Sprite {
    uint32_t id = 0;  // 0 is no sprite

    static Sprite named(std::string_view name);
    const std::string& name() const;
    bool isNone() const { return id == 0; }
    bool operator==(const Sprite&) const = default;
};

}  // namespace engine
