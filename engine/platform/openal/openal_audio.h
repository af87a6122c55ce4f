// Sound through OpenAL (a desktop's output, a browser's audio): WAV clips from
// sounds/<clip>.wav under the asset roots, or the null device when there is no audio output,
// so nothing fails without sound.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/asset_paths.h"

namespace engine {

// Opens the default audio output. Returns the null device (with the reason in note) when
// there is none, when the build has no OpenAL, or when ARROWSTAND_NO_AUDIO is set non-empty.
std::unique_ptr<AudioDevice> makeOpenAlAudio(const AssetPaths& assets, std::string* note = nullptr);

}  // namespace engine
