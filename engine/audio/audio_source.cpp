/*
 * Forwards sound calls to the world's audio device, if any, through the voice number play()
 * stored.
 */
#include "engine/audio/audio.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_COMPONENT(AudioSource)

void AudioSource::play() {
    ++playCount_;
    if (AudioDevice* dev = world().audio()) voice_ = dev->play(voice_, clip, volume, pitch, loop);
}

void AudioSource::stop() {
    // voice_ is 0 until play() gets one from a device, so removing a source that never played
    // sends nothing.
    if (AudioDevice* dev = world().audio(); dev && voice_) dev->stop(voice_);
}

bool AudioSource::isPlaying() const {
    AudioDevice* dev = world().audio();
    return dev && voice_ && dev->playing(voice_);
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (AudioDevice* dev = world().audio(); dev && voice_) dev->setPitch(voice_, p);
}

}  // namespace engine
