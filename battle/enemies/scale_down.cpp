#include "battle/enemies/scale_down.h"

ENGINE_COMPONENT(ScaleDown)

namespace {
constexpr float kSinkSpeed = 0.65f;  // units per second along the object's own -y
}

void ScaleDown::onUpdate(float dt) {
    object().translateSelf({0.f, -kSinkSpeed * dt, 0.f});
}
