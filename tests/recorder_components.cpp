// Registers the test-only components the fixture scenes use.
#include "tests/enemy_field.h"

ENGINE_COMPONENT(HubRecorder)
