/*
 * Reads a WAV file held in memory into a WavClip. parseWav checks the 12-byte header, then walks
 * the chunks: the format chunk gives channels, rate and bits, the first data chunk is copied and
 * ends the walk, and others are skipped. The format must come before the data, since its sizes are
 * needed to cut the samples into whole frames. Each failure sets error and returns nothing.
 */
#include "engine/audio/wav.h"

#include <cstring>

namespace engine {

namespace {
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
}  // namespace

std::optional<WavClip> parseWav(const uint8_t* data, size_t size, std::string& error) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    WavClip clip;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= size && !haveData) {
        const uint8_t* chunk = data + pos;
        size_t len = u32(chunk + 4);
        size_t body = pos + 8;
        // The loop condition keeps body <= size, so this can't wrap below zero.
        size_t avail = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || len > avail) {
                error = "broken format chunk";
                return std::nullopt;
            }
            const uint8_t* f = data + body;
            uint16_t tag = u16(f);
            clip.channels = u16(f + 2);
            clip.sampleRate = int(u32(f + 4));
            clip.bitsPerSample = u16(f + 14);
            // The extensible form names its real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE && len >= 26) tag = u16(f + 24);
            // An extensible chunk shorter than 26 bytes still has the tag 0xFFFE and is refused
            // here.
            if (tag != 1) {
                error = "not plain PCM samples (format " + std::to_string(tag) + ")";
                return std::nullopt;
            }
            if (clip.channels < 1 || clip.channels > 2 || (clip.bitsPerSample != 8 && clip.bitsPerSample != 16) ||
                clip.sampleRate <= 0 || clip.sampleRate > 384000) {
                error = "unsupported samples (" + std::to_string(clip.channels) + " channels, " +
                        std::to_string(clip.bitsPerSample) + " bits, " + std::to_string(clip.sampleRate) + " Hz)";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "samples before the format";
                return std::nullopt;
            }
            // A writer that streamed the file may not have known the length: take what is there.
            if (len > avail) len = avail;
            // Never zero, as the format check lets through only 1 or 2 channels of 8 or 16 bits.
            size_t frameBytes = size_t(clip.channels) * size_t(clip.bitsPerSample / 8);
            // Drops a partial last frame: in 16-bit stereo a frame is 4 bytes, so 10 bytes become
            // 8.
            len -= len % frameBytes;
            clip.samples.assign(data + body, data + body + len);
            haveData = true;
        }
        // A skipped chunk that claims more than is left ends the walk; the check below reports
        // what is missing.
        if (len > avail) break;
        pos = body + len + (len & 1);  // chunks are padded to an even length
    }
    if (!haveFormat || !haveData) {
        error = haveFormat ? "no samples" : "no format";
        return std::nullopt;
    }
    return clip;
}

}  // namespace engine
