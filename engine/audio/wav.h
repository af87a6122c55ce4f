// WAV files (RIFF, PCM, 8 or 16 bits, mono or stereo): the sound clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct WavClip {
    int channels = 1;
    int sampleRate = 44100;
    int bitsPerSample = 16;
    std::vector<uint8_t> samples;  // interleaved, as in the file (16 bits little-endian)

    size_t frames() const {
        size_t bytesPerFrame = size_t(channels) * size_t(bitsPerSample / 8);
        return bytesPerFrame ? samples.size() / bytesPerFrame : 0;
    }
    float seconds() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f; }
};

// Reads a WAV file's bytes; on failure gives nothing and one message in error.
std::optional<WavClip> parseWav(const uint8_t* data, size_t size, std::string& error);

}  // namespace engine
