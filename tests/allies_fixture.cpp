#include "allies_fixture.h"

namespace allies_test {
ENGINE_COMPONENT(AlliesProbe)
}  // namespace allies_test
