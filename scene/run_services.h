// The service objects that live for the whole run ("AppMetrica", "ADS"). The boot scene makes
// them; a start straight in another scene (while developing or testing) gets them from here,
// right after that scene loads and before its first frame, so that the scene's signals and
// video requests have someone to answer them.
#pragma once

#include "engine/assets/scene_loader.h"
#include "engine/core/world.h"

// Makes each service object the world does not have yet (none after a start in the boot scene).
// False, with the reason logged by the loader (and kept as its lastError()), when one of them
// cannot be made: the game cannot go on without them.
bool makeRunServices(engine::World& world, engine::SceneLoader& loader);
