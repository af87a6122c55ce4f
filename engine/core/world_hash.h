// A 64-bit digest of the world's state, for checking that a run plays the same every time (the
// same seed, input and frame times give the same digest on every build of the game) and for
// comparing a session with its replay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// Folds values into a 64-bit digest. Floats enter by their bits, with 0 and -0 as one value and
// every NaN as one value; texts by their length and bytes.
class Digest {
public:
    Digest& add(uint64_t v);
    Digest& add(int64_t v) { return add(uint64_t(v)); }
    Digest& add(uint32_t v) { return add(uint64_t(v)); }
    Digest& add(int32_t v) { return add(uint64_t(uint32_t(v))); }
    Digest& add(bool v) { return add(uint64_t(v ? 1 : 0)); }
    Digest& add(float v);
    Digest& add(double v);
    Digest& add(std::string_view text);
    Digest& add(const char* text) { return add(std::string_view(text)); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

// The world's state: every object, templates too (roots in the order they were created, each
// followed by its subtree with the children in their order): its name, tag, layer, active flag,
// template flag, place in the tree, local position, rotation and scale, and each of its components
// (class, whether it started or is being removed, and every described field; a field that refers
// to an object enters as that object's place in this same walk, so no address or slot number
// does); then the frame count, time scale, scaled time, the scene, the random generator's state and
// what the world's parts add (the store's keys and values). Nothing that differs between two runs
// of the same input enters it.
uint64_t hashWorld(const World& world);

// Names in their order (usage-statistics events).
uint64_t hashNames(const std::vector<std::string>& names);

// The digest of a whole run: the world's every `every` frames, then at the end the world's once
// more and the run's usage-statistics events.
class RunHash {
public:
    explicit RunHash(uint64_t every = 60) : every_(every ? every : 1) {}
    // Call after every frame: folds the world in on every `every`th frame; true when it did.
    bool afterFrame(const World& world);
    // The world's hash that afterFrame folded in last (0 before the first).
    uint64_t lastSample() const { return lastSample_; }
    uint64_t finish(const World& world, const std::vector<std::string>& events);
    uint64_t value() const { return digest_.value(); }
    uint64_t samples() const { return samples_; }

private:
    uint64_t every_;
    uint64_t samples_ = 0;
    uint64_t lastSample_ = 0;
    Digest digest_;
};

}  // namespace engine
