// The screens a player meets, by name ("bows", "paused", "dead", "tutorial3", ...), each reached
// in the real scenes through the game's own input: taps where the buttons show, the sticks'
// axes, the video's close button. The runner draws them (--state) and the layout and language
// checks walk them at every screen shape.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/core/world.h"

// Every state's name, in a fixed order.
const std::vector<std::string>& screenStates();

// Loads the state's scene (with the run's service objects) and plays into the state; frame runs
// one frame of the game. False, with where it stuck in error, when the state is unknown or is
// not reached.
bool reachScreenState(engine::World& world, engine::SceneLoader& loader, const std::function<void()>& frame,
                      const std::string& state, std::string& error);
