// The device language from the locale, WAV clips, and sound without an audio device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/audio/wav.h"
#include "engine/core/world.h"
#include "engine/input/device_language.h"
#include "engine/platform/headless/headless_app.h"

using namespace engine;

// Each row gives the four variables in the order the function takes them, with null for an unset
// one, and the language name expected back. The rows pin the precedence: with LC_ALL "de_DE@euro"
// and LANG "ru_RU.UTF-8" the answer is German, and the "@euro" suffix does not get in the way.
TEST(DeviceLanguage, LocaleEnvironmentGivesTheLanguageName) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang, *expect;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "Russian"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "English"},
        {nullptr, nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "English"},
        {"", "", "", "POSIX", "English"},
        {nullptr, "de_DE@euro", nullptr, "ru_RU.UTF-8", "German"},  // LC_ALL first
        {nullptr, nullptr, "RU", "en_GB", "Russian"},               // then LC_MESSAGES
        {"ru:en", nullptr, nullptr, "en_US.UTF-8", "Russian"},      // LANGUAGE's first entry
        {"ru:en", nullptr, nullptr, "C", "English"},                // ignored in the C locale
        {"ru:en", nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "pt_BR", "Portuguese"},
        {nullptr, nullptr, nullptr, "xx_YY", "Unknown"},
    };
    // A "-" in the failure message marks an unset variable, so the failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(languageOfEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expect)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

namespace {
// Builds a WAV file in memory from its header fields, so that a test can vary one at a time. The
// default claimedData means "use the real sample size"; another value makes the data chunk lie
// about its length.
std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint16_t bits, uint32_t rate,
                         const std::vector<uint8_t>& samples, uint32_t claimedData = 0xFFFFFFFF) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first: 22050 is 0x5622 and is written 22
    // 56 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](std::string_view t) {
        for (char ch : t.substr(0, 4)) b.push_back(uint8_t(ch));
    };
    tag("RIFF");
    // The overall RIFF size stays zero, so the clips below parse only if the reader does not
    // depend on it.
    put32(0);
    tag("WAVE");
    tag("LIST");  // a chunk the reader skips, of odd length (padded)
    put32(3);
    // The explicit length keeps the zero byte as padding. The chunk size says 3 but 4 bytes
    // follow; without the pad, "fmt " would start one byte early.
    tag(std::string_view("abc\0", 4));
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    // Bytes per second, then bytes per frame: 22050 Hz, stereo, 16 bits gives 88200 and 4.
    put32(rate * channels * bits / 8);
    put16(uint16_t(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(claimedData == 0xFFFFFFFF ? uint32_t(samples.size()) : claimedData);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}
}  // namespace

TEST(Wav, ReadsPcmAndRefusesWhatItCannotPlay) {
    std::string err;
    // Eight bytes at 4 bytes per stereo frame make the two frames expected below.
    auto ok = wav(1, 2, 16, 22050, {1, 2, 3, 4, 5, 6, 7, 8});
    auto clip = parseWav(ok.data(), ok.size(), err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->frames(), 2u);

    // A data length longer than the file (a streamed writer): what is there, whole frames only.
    auto streamed = wav(1, 1, 16, 8000, {1, 2, 3}, 1000);
    clip = parseWav(streamed.data(), streamed.size(), err);
    ASSERT_TRUE(clip) << err;
    // The size counts bytes: of the three present, one 2-byte frame is kept and the odd byte
    // dropped.
    EXPECT_EQ(clip->samples.size(), 2u);

    struct Bad {
        std::vector<uint8_t> bytes;
        const char* expect;
    };
    // Errors are matched by a fragment, so the full wording may change as long as these words
    // stay.
    const Bad bad[] = {
        {{'R', 'I', 'F', 'F'}, "not a WAV"},
        {wav(3, 1, 32, 44100, {0, 0, 0, 0}), "not plain PCM"},
        {wav(1, 6, 16, 44100, {}), "unsupported"},
        {wav(1, 1, 24, 44100, {}), "unsupported"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(parseWav(b.bytes.data(), b.bytes.size(), err));
        EXPECT_NE(err.find(b.expect), std::string::npos) << err;
    }
    // Cut anywhere, a file never reads past its end.
    for (size_t n = 0; n < ok.size(); ++n) parseWav(ok.data(), n, err);
}

TEST(Wav, TheGameSoundsAreMadeAndRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ARROWSTAND_GENERATED_ASSETS) / "sounds";
    // Only a missing folder skips the test. If the folder exists but one sound does not, its byte
    // list is empty and the parse check fails.
    if (!fs::exists(dir)) GTEST_SKIP() << "the sounds are made by the asset build (sox)";
    for (const char* name : {"arrow_fly", "arrow_hit", "enemy_death", "explosion", "cannon_shot", "click", "coin",
                             "jump", "ad_reward", "refuse"}) {
        std::ifstream in(dir / (std::string(name) + ".wav"), std::ios::binary);
        // The extra parentheses stop this from being read as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string err;
        auto clip = parseWav(bytes.data(), bytes.size(), err);
        ASSERT_TRUE(clip) << name << ": " << err;
        // The bounds catch a sound that came out nearly empty or far too long for a short effect.
        EXPECT_GT(clip->seconds(), 0.02f) << name;
        EXPECT_LT(clip->seconds(), 2.f) << name;
    }
}

TEST(Audio, SoundSourcesWorkWithoutAudioHardware) {
    // No device at all, and the null device the platform falls back to: playing, restarting,
    // pitch and stopping all go through without failing.
    for (bool nullDevice : {false, true}) {
        World w;
        NullAudioDevice dev;
        // The first pass leaves the world with no device set.
        if (nullDevice) w.setAudio(&dev);
        ObjectRef o = w.create("arrow_fly");
        auto& s = w.addComponent<AudioSource>(o);
        s.clip = "arrow_fly";
        s.play();
        s.play();
        s.setPitch(1.3f);
        // Both calls count although nothing is audible, so playCount follows requests while
        // isPlaying stays false.
        EXPECT_EQ(s.playCount(), 2u);
        EXPECT_FLOAT_EQ(s.pitch, 1.3f);
        EXPECT_FALSE(s.isPlaying());
        s.stop();
        o.remove();
        // A frame runs after the removal so that any callback failing because of it shows up in
        // the stats.
        w.frame(0.016f);
        EXPECT_EQ(w.stats().callbackFailures, 0u);
    }
}
