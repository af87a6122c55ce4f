// A session's recording: what the game was given, frame by frame, so that the session can be
// played again headless and end in the same state.
//
// The file is a first line naming the format ("arrowstand replay 1"), then chunks, each a kind
// byte, a 32-bit length, the bytes and a CRC-32 of all three, so that a damaged byte is found and
// a crash that cut the last chunk short leaves every chunk before it readable. The first chunk is
// the header (the build, the platform, the seed, the first scene, the screen, the language and
// the store as the session began); frame chunks follow, written out as the session goes (about
// every second and at every scene load); the last is the end (frames, scene loads, the session's
// hash). Inside frame chunks each frame is what it was given before it ran (input events in the
// order the platform gave them, changes of the screen or the language), its real frame time
// (the float's bits), then what is known once it ran: notifications from outside the loop that
// took effect in it (with their place among the frame's hand-overs) and, now and then, the
// world's hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/store/store.h"

namespace engine {

inline constexpr const char* kSessionMagic = "arrowstand replay 1\n";

// Where and how a session began.
struct SessionHeader {
    std::string build;      // the build's identity (its version and a digest of its sources)
    std::string platform;   // "desktop", "web" or "headless"
    std::string toolchain;  // the compiler that built it ("g++ 12.2.0", "em++ 3.1.6")
    std::string started;    // when the session began, "2025-01-31 18:04:05 UTC"
    uint64_t seed = 1;
    uint32_t hashEvery = 60;  // frames between two samples of the session's hash (RunHash)
    std::string scene;        // the scene it started in
    Vec2 screen{1280, 720};
    float pixelRatio = 1;
    ScreenInsets safeArea;
    std::string language = "English";
    StoreValues store;  // the persistent store as it was at the start
};

// One thing a frame was given before it ran.
struct SessionInput {
    enum Kind : uint8_t { Event, Screen, PixelRatio, SafeArea, Language } kind;
    InputEvent event;  // Event (an axis's or a tap's name is `text`)
    Vec2 screen;       // Screen
    float value = 0;   // PixelRatio
    ScreenInsets insets;
    uint32_t text = 0;  // index into SessionRecording::names: an axis, a joystick, a language
};

// A notification from outside the loop that took effect in a frame.
struct SessionNote {
    uint32_t name = 0;   // index into names
    uint32_t place = 0;  // among the work handed to the main thread in that frame
};

struct SessionFrame {
    float dt = 0;                         // the real frame time the platform gave
    uint32_t firstInput = 0, inputs = 0;  // in SessionRecording::inputs
    uint32_t firstNote = 0, notes = 0;    // in SessionRecording::notes
    bool hashed = false;
    uint64_t hash = 0;  // the world's hash after the frame (hashWorld)
};

// How a recording ends.
enum class SessionEnd : uint8_t {
    Closed = 0,   // the session ended and closed its file
    SizeCap = 1,  // the file reached its size cap; the session went on unrecorded
    Cut = 2,      // no end record: the game stopped before closing it (or the file was cut)
};

struct SessionRecording {
    SessionHeader header;
    std::vector<std::string> names;  // axes, joysticks, notifications, languages
    std::vector<SessionInput> inputs;
    std::vector<SessionNote> notes;
    std::vector<SessionFrame> frames;
    SessionEnd end = SessionEnd::Cut;
    // With an end record: the frames and scene loads the session recorded and its hash there
    // (RunHash over the world every 60 frames and at the end).
    uint64_t endFrames = 0, endSceneLoads = 0, endHash = 0;
};

// Reads a whole recording. False with one clear message in error when it cannot be replayed
// (missing, not a recording, another format, damaged). A recording cut short (no end record, or
// a last chunk cut in the middle) reads as far as it is whole, with end == Cut.
bool readSessionFile(const std::filesystem::path& file, SessionRecording& out, std::string& error);
// The same from bytes in memory (name: for the messages).
bool readSessionBytes(const std::vector<uint8_t>& bytes, const std::string& name, SessionRecording& out,
                      std::string& error);

// The largest recording the reader takes.
inline constexpr uint64_t kMaxSessionFileBytes = 256ull << 20;

// What the values in frame records are written against: the last frame time, each axis's last
// value, each touch's last position, the last touch's id.
struct SessionNear {
    uint32_t dt = 0;
    std::vector<uint32_t> axes;  // by name
    int64_t lastTouch = 0;
    std::unordered_map<int64_t, std::pair<uint32_t, uint32_t>> touches;
};

// Writes a recording as it goes: the header at once, then frames, flushed as asked.
class SessionWriter {
public:
    SessionWriter() = default;
    ~SessionWriter();
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Creates the file and writes the header. False with the reason in error.
    bool open(const std::filesystem::path& file, const SessionHeader& header, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    // Before a frame runs: what it was given, then its frame time (which ends its inputs).
    void input(const InputEvent& e);
    void screen(Vec2 size);
    void pixelRatio(float ratio);
    void safeArea(ScreenInsets insets);
    void language(const std::string& language);
    void frame(float dt);
    // After the frame ran: a notification that took effect in it; the world's hash after it.
    void note(const std::string& name, uint32_t place);
    void hash(uint64_t worldHash);

    // Writes what was given since the last flush as one chunk and hands it to the system.
    // False once writing failed (the file is then closed; error() says why).
    bool flush();
    // Flushes, writes the end record and closes the file.
    void close(SessionEnd end, uint64_t frames, uint64_t sceneLoads, uint64_t hash);
    // Bytes in the file and waiting for the next flush.
    uint64_t bytes() const { return written_ + pending_.size(); }
    const std::string& error() const { return error_; }

private:
    uint32_t name(std::string_view text);
    bool writeChunk(uint8_t kind, const std::vector<uint8_t>& payload);
    void fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::vector<uint8_t> pending_;
    std::vector<std::string> names_;
    uint64_t frames_ = 0;       // frames written so far
    uint64_t chunkFrames_ = 0;  // frames before the pending chunk
    SessionNear near_;
    std::vector<bool> axisSet_;  // by name: the axis was written (near_.axes holds its value)
    uint64_t written_ = 0;
    std::string error_;
};

}  // namespace engine
