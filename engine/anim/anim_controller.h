// Animation controllers as read from assets/anim/<name>.json (the format is described in
// assets/anim/README.md): parameters, states with tracks, transitions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset_paths.h"

namespace engine {

enum class AnimParamKind { Bool, Trigger };

struct AnimTrack {
    enum Kind { Sprites, Position, Rotation, Scale, Alpha } kind = Position;
    std::string target;  // child path below the animator's object; empty: the object itself
    std::vector<std::string> sprites;
    float fps = 8.f;
    // Keys: time and up to two values (position dx dy, rotation degrees, scale sx sy, alpha a).
    std::vector<std::array<float, 3>> keys;
    float length() const;
    // The values at time t (linear between keys, held before the first and after the last).
    std::array<float, 2> sample(float t) const {
        const size_t n = keys.size();
        if (n == 0) return {0, 0};
        if (t <= keys[0][0]) return {keys[0][1], keys[0][2]};
        for (size_t i = 1; i < n; ++i)
            if (t < keys[i][0]) return between(keys[i - 1], keys[i], t);
        return {keys[n - 1][1], keys[n - 1][2]};
    }
    // The values at time t from the key a up to the next key b (t before b's time).
    static std::array<float, 2> between(const std::array<float, 3>& a, const std::array<float, 3>& b, float t) {
        float span = b[0] - a[0];
        float f = span > 0.f ? (t - a[0]) / span : 1.f;
        return {a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
    }
    // The frame shown at time t (a looping track wraps around its frames).
    size_t frameAt(float t, bool loop) const;
};

struct AnimState {
    std::string name;
    bool loop = true;
    float length = 0.f;
    std::vector<AnimTrack> tracks;
};

struct AnimCondition {
    std::string param;
    bool negate = false;
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> when;
    bool atEnd = false;
};

struct AnimController {
    std::string name;
    std::map<std::string, AnimParamKind, std::less<>> params;
    int entry = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;

    int stateIndex(std::string_view name) const;
    const AnimParamKind* param(std::string_view name) const;
};

// Reads a controller description; on failure returns null and sets error to one message that
// names the file and the place in it.
std::shared_ptr<const AnimController> parseAnimController(const std::string& text, const std::string& name,
                                                          std::string& error);

// The controllers by name, read once from anim/<name>.json under the asset roots. A missing or
// broken file is reported once in the log and gives null.
class AnimLibrary {
public:
    static std::shared_ptr<const AnimController> get(const std::string& name);
    // Where the files are looked for (default: AssetPaths::standard()). Forgets what was read.
    static void setPaths(AssetPaths paths);
    // Adds a controller from text (tools and tests); returns the error, or nothing.
    static std::optional<std::string> add(const std::string& name, const std::string& text);
};

}  // namespace engine
