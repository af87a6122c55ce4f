#include "allies_fixture.h"

namespace allies_test {
ENGINE_COMPONENT(AlliesProbe)

namespace {
struct StandInArrow : engine::Component {};
struct StandInTextDmg : engine::Component {};
}  // namespace

void ensureProjectileClasses() {
    auto& reg = engine::ComponentRegistry::instance();
    if (!reg.find("Arrow")) engine::detail::registerComponent<StandInArrow>("Arrow");
    if (!reg.find("TextDmg")) engine::detail::registerComponent<StandInTextDmg>("TextDmg");
}
}  // namespace allies_test
