/*
 * Plays WAV clips through OpenAL by lending a small pool of sources to numbered voices, and falls
 * back to a null device when no output can be opened. The factory builds the device and calls
 * open(), which must succeed before any other call, since the rest needs a current context. play()
 * fetches the clip's buffer from a cache, finds or lends a source for the voice, then configures
 * and starts it. The other controls look the source up by voice and do nothing once it has been
 * lent on.
 */
#include "engine/platform/openal/openal_audio.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "engine/audio/wav.h"
#include "engine/core/log.h"

#if defined(ARROWSTAND_HAS_OPENAL)
#include <AL/al.h>
#include <AL/alc.h>
#endif

namespace engine {

#if defined(ARROWSTAND_HAS_OPENAL)
namespace {

// Voices are the engine's handles; OpenAL sources are a small pool lent to the voices that
// play. A voice whose source was lent on to another sound simply is no longer playing.
class OpenAlDevice : public AudioDevice {
public:
    // The constructor reserves this many entries and lend() never exceeds it, so adding a source
    // does not move the others.
    static constexpr size_t kMaxSources = 48;

    explicit OpenAlDevice(AssetPaths assets) : assets_(std::move(assets)) { sources_.reserve(kMaxSources); }
    // A null context means open() failed or never ran, and nothing is left to release. Otherwise
    // sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source.
    ~OpenAlDevice() override {
        if (!context_) return;
        alcMakeContextCurrent(context_);
        for (Source& s : sources_) {
            alSourceStop(s.id);
            alDeleteSources(1, &s.id);
        }
        for (auto& [name, buf] : buffers_)
            if (buf) alDeleteBuffers(1, &buf);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // On failure both handles end up null, so the destructor does not release them a second time.
    bool open(std::string& why) {
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            why = "no audio output";
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            why = "the audio output cannot be used";
            if (context_) alcDestroyContext(context_);
            context_ = nullptr;
            alcCloseDevice(device_);
            device_ = nullptr;
            return false;
        }
        return true;
    }

    // Voice 0 asks for a new handle. The handle comes back even when nothing could be started, and
    // a clip without a buffer leaves whatever the voice was already playing untouched.
    uint32_t play(uint32_t voice, const std::string& clip, float volume, float pitch, bool loop) override {
        if (!voice) voice = ++nextVoice_;
        ALuint buffer = bufferFor(clip);
        if (!buffer) return voice;
        Source* s = sourceOf(voice);
        if (!s) s = lend(voice);
        if (!s) return voice;
        alSourceStop(s->id);  // a playing voice starts again from the beginning
        // OpenAL only accepts a new buffer on a source that is not playing or paused, so this
        // relies on the stop above.
        alSourcei(s->id, AL_BUFFER, ALint(buffer));
        // Negative gain is an error in OpenAL, so -0.5 becomes silence.
        alSourcef(s->id, AL_GAIN, volume < 0.f ? 0.f : volume);
        alSourcef(s->id, AL_PITCH, clampPitch(pitch));
        alSourcei(s->id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourceRewind(s->id);
        alSourcePlay(s->id);
        // A restart counts as a new start, which puts this source last in line to be taken by
        // lend().
        s->started = ++playOrder_;
        return voice;
    }
    void stop(uint32_t voice) override {
        if (Source* s = sourceOf(voice)) alSourceStop(s->id);
    }
    bool playing(uint32_t voice) const override {
        const Source* s = const_cast<OpenAlDevice*>(this)->sourceOf(voice);
        if (!s) return false;
        ALint state = 0;
        alGetSourcei(s->id, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void setPitch(uint32_t voice, float pitch) override {
        if (Source* s = sourceOf(voice)) alSourcef(s->id, AL_PITCH, clampPitch(pitch));
    }
    void setVolume(uint32_t voice, float volume) override {
        if (Source* s = sourceOf(voice)) alSourcef(s->id, AL_GAIN, volume < 0.f ? 0.f : volume);
    }
    bool hasOutput() const override { return true; }

private:
    // A source keeps its voice number after its sound ends, so the same voice can reuse it until
    // lend() hands it to another.
    struct Source {
        ALuint id = 0;
        uint32_t voice = 0;
        uint64_t started = 0;
    };

    // OpenAL takes pitches in (0, inf); 0 or less would be an error, so it becomes very slow.
    static float clampPitch(float p) { return p > 0.01f ? p : 0.01f; }

    Source* sourceOf(uint32_t voice) {
        if (!voice) return nullptr;
        for (Source& s : sources_)
            if (s.voice == voice) return &s;
        return nullptr;
    }

    // Prefers the first source that is not playing, then a newly generated one, then the oldest
    // playing one: with started values 7, 5 and 9, the source holding 5 is taken. Overwriting the
    // voice number is what cuts off the previous owner.
    Source* lend(uint32_t voice) {
        Source* pick = nullptr;
        for (Source& s : sources_) {
            ALint state = 0;
            alGetSourcei(s.id, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                pick = &s;
                break;
            }
        }
        if (!pick && sources_.size() < kMaxSources) {
            Source s;
            alGenSources(1, &s.id);
            // The audio system may grant fewer sources than kMaxSources; a refusal falls through
            // to taking a busy one.
            if (alGetError() == AL_NO_ERROR) {
                sources_.push_back(s);
                pick = &sources_.back();
            }
        }
        if (!pick) {
            // Every source is busy: the sound that started first gives way.
            for (Source& s : sources_)
                if (!pick || s.started < pick->started) pick = &s;
        }
        if (pick) pick->voice = voice;
        return pick;
    }

    // Loads a clip on first use and caches the result by name. 0 stands for a clip that failed,
    // and it is cached too, so the file is not tried again while this device lives.
    ALuint bufferFor(const std::string& clip) {
        if (auto it = buffers_.find(clip); it != buffers_.end()) return it->second;
        ALuint buf = 0;
        // A clip is named by its file below sounds/, never by a path that leaves it.
        bool plain =
            !clip.empty() && clip.find_first_of("/\\") == std::string::npos && clip.find("..") == std::string::npos;
        auto path = plain ? assets_.resolve("sounds/" + clip + ".wav") : std::nullopt;
        if (!plain) {
            logError("sound \"" + clip + "\": not a clip name");
        } else if (!path) {
            logError("sound \"" + clip + "\": missing file sounds/" + clip + ".wav");
        } else {
            std::ifstream in(*path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string error;
            auto wav = parseWav(bytes.data(), bytes.size(), error);
            if (!wav) {
                logError("sound sounds/" + clip + ".wav: " + error);
            } else {
                // Anything but 2 channels is treated as mono and anything but 16 bits as 8-bit: 1
                // channel at 16 bits gives AL_FORMAT_MONO16.
                ALenum fmt = wav->channels == 2 ? (wav->bitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                                : (wav->bitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
                alGenBuffers(1, &buf);
                // OpenAL copies the samples here, so the parsed file can be dropped afterwards.
                alBufferData(buf, fmt, wav->samples.data(), ALsizei(wav->samples.size()), wav->sampleRate);
                if (alGetError() != AL_NO_ERROR) {
                    logError("sound sounds/" + clip + ".wav: the audio output refused it");
                    alDeleteBuffers(1, &buf);
                    buf = 0;
                }
            }
        }
        buffers_.emplace(clip, buf);  // a bad clip is reported once
        return buf;
    }

    AssetPaths assets_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::vector<Source> sources_;
    std::map<std::string, ALuint> buffers_;
    // Incremented before use, so the first handle is 1 and 0 stays free to mean no voice.
    uint32_t nextVoice_ = 0;
    uint64_t playOrder_ = 0;
};

}  // namespace
#endif

// The note is written only when the null device is returned. Any non-empty value of the variable
// switches sound off, even "0".
std::unique_ptr<AudioDevice> makeOpenAlAudio(const AssetPaths& assets, std::string* note) {
    std::string why;
    if (const char* off = std::getenv("ARROWSTAND_NO_AUDIO"); off && *off) {
        why = "sound is switched off (ARROWSTAND_NO_AUDIO)";
    } else {
#if defined(ARROWSTAND_HAS_OPENAL)
        auto dev = std::make_unique<OpenAlDevice>(assets);
        if (dev->open(why)) return dev;
#else
        (void)assets;
        why = "built without OpenAL";
#endif
    }
    if (note) *note = why;
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
