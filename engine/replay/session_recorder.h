// Records a session as it is played: everything the platform gives the world (input events in
// their order, frame times, the screen and the language), the notifications from outside the
// loop at the frame they took effect, the world's hash now and then, and at the end the
// session's hash. The desktop game, the browser game and the headless runner record through the
// same frame path (HeadlessApp::step).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/world_hash.h"
#include "engine/input/input.h"
#include "engine/replay/recordings.h"
#include "engine/replay/session_file.h"

namespace engine {

class World;

struct RecordOptions {
    // Where: a file, or (empty) a new file in `folder`, or (both empty) in the store's folder,
    // the data folder.
    std::filesystem::path file;
    std::filesystem::path folder;
    RecordingsPolicy policy;  // how many recordings a folder keeps, and their size caps
    std::string build = "unknown";
    std::string platform = "headless";
    uint32_t flushFrames = 60;  // frames between two writes to the file; also at every scene load
    uint32_t hashFrames = 60;   // frames between two hashes of the world kept in the file
};

// The compiler this program was built with ("g++ 12.2.0", "em++ 3.1.6").
std::string thisToolchain();

class SessionRecorder : public InputListener {
public:
    SessionRecorder(World& world, RecordOptions options);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Writes the header to options.file: the session as it begins. Call before the first scene
    // loads. False with the reason in error (nothing is recorded then).
    bool begin(const std::string& scene, uint64_t seed, std::string& error);
    // Around every frame, with the real frame time given to World::frame.
    void beforeFrame(float dt);
    void afterFrame();
    // Writes out what waits (the player asked where the file is; the page goes to the background).
    void flush();
    // Writes the end with the session's hash and closes the file; later calls do nothing.
    void finish();

    bool recording() const { return writer_.isOpen(); }
    const std::filesystem::path& file() const { return options_.file; }
    uint64_t frames() const { return frames_; }
    // Why the recording stopped early (a full disk, the size cap), or empty.
    const std::string& stopped() const { return stopped_; }

private:
    void inputEvent(const InputEvent& e) override;
    void writeFailed();
    uint64_t hashSoFar() const;

    World& world_;
    RecordOptions options_;
    SessionWriter writer_;
    RunHash hash_;
    SessionHeader env_;  // the screen and language as last written
    uint64_t frames_ = 0;
    uint64_t loadsAtBegin_ = 0, loadsSeen_ = 0;
    uint64_t sinceFlush_ = 0;
    bool begun_ = false;
    std::string stopped_;
};

}  // namespace engine
