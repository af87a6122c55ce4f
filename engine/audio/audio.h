// Sound: clips played by sound sources through an audio device (a null device when there is
// no audio hardware, and in headless runs).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace engine {

// The platform's audio output. Voices are small integers; 0 is none.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts clip from its beginning on voice (reusing it: a playing voice restarts).
    virtual uint32_t play(uint32_t voice, const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(uint32_t voice) = 0;
    virtual bool playing(uint32_t voice) const = 0;
    virtual void setPitch(uint32_t voice, float pitch) = 0;
    virtual void setVolume(uint32_t voice, float volume) = 0;
    // Whether sound reaches an output (false for the null device, which plays nothing).
    virtual bool hasOutput() const = 0;
};

// The device of headless runs and of machines without sound: plays nothing, but keeps voices so that "is playing" and
// pitch behave.
class NullAudioDevice : public AudioDevice {
public:
    uint32_t play(uint32_t voice, const std::string&, float, float, bool) override { return voice ? voice : ++next_; }
    void stop(uint32_t) override {}
    bool playing(uint32_t) const override { return false; }
    void setPitch(uint32_t, float) override {}
    void setVolume(uint32_t, float) override {}
    bool hasOutput() const override { return false; }

private:
    uint32_t next_ = 0;
};

class AudioSource : public Component {
public:
    std::string clip;  // name of a sound under assets/sounds, without extension
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnStart = false;

    // Plays from the start, restarting when already playing.
    void play();
    void stop();
    bool isPlaying() const;
    void setPitch(float p);
    // How many times play() was called (lets tests and the null device see sounds).
    uint32_t playCount() const { return playCount_; }

    void onStart() override {
        if (playOnStart) play();
    }
    void onRemove() override { stop(); }

    static void describe(Describe<AudioSource>& d) {
        d.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("playOnStart", &AudioSource::playOnStart);
    }

private:
    uint32_t voice_ = 0;
    uint32_t playCount_ = 0;
};

}  // namespace engine
