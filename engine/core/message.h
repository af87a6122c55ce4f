// A message's single argument: none, a 32-bit float, a 32-bit integer, a text or an object.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/object_ref.h"

namespace engine {

enum class ArgKind { None, Float, Int, Text, Object };

const char* argKindName(ArgKind kind);

class MessageArg {
public:
    MessageArg() = default;
    MessageArg(float v) : v_(v) {}
    MessageArg(int32_t v) : v_(v) {}
    MessageArg(const char* v) : v_(std::string(v)) {}
    MessageArg(std::string v) : v_(std::move(v)) {}
    MessageArg(ObjectRef v) : v_(v) {}
    // Doubles and other integer types must be converted on purpose.
    MessageArg(double) = delete;
    MessageArg(int64_t) = delete;

    ArgKind kind() const { return ArgKind(v_.index()); }
    float asFloat() const { return std::get<float>(v_); }
    int32_t asInt() const { return std::get<int32_t>(v_); }
    const std::string& asText() const { return std::get<std::string>(v_); }
    ObjectRef asObject() const { return std::get<ObjectRef>(v_); }

private:
    std::variant<std::monostate, float, int32_t, std::string, ObjectRef> v_;
};

// Interned message names: comparing ids is cheaper than comparing texts.
uint32_t internMessageName(std::string_view name);
const std::string& messageNameOf(uint32_t id);

}  // namespace engine
