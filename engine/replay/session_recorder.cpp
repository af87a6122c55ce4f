/*
 * Turns a running session into a stream of entries in writer_. begin writes the header and
 * attaches to the world's input and main thread; from then on their callbacks and the beforeFrame
 * and afterFrame pair add entries as things happen. An open writer_ is what counts as recording:
 * once it closes, at the size cap for one, the callbacks do nothing and the game goes on. finish
 * detaches and writes the end.
 */
#include "engine/replay/session_recorder.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/store.h"

namespace engine {

// The order of the tests matters: Emscripten's compiler also defines __clang__, and clang also
// defines __GNUC__, so the most specific comes first.
std::string thisToolchain() {
#if defined(__EMSCRIPTEN__)
    return "em++ " + std::to_string(__EMSCRIPTEN_major__) + "." + std::to_string(__EMSCRIPTEN_minor__) + "." +
           std::to_string(__EMSCRIPTEN_tiny__);
#elif defined(__clang__)
    return "clang++ " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
           std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
    return "g++ " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
           std::to_string(__GNUC_PATCHLEVEL__);
#else
    return "an unknown compiler";
#endif
}

// hash_ reads options_, not the parameter, which has been moved from by then; options_ must stay
// declared before hash_.
SessionRecorder::SessionRecorder(World& world, RecordOptions options)
    : world_(world), options_(std::move(options)), hash_(options_.hashFrames) {}

SessionRecorder::~SessionRecorder() {
    finish();
}

bool SessionRecorder::begin(const std::string& scene, uint64_t seed, std::string& error) {
    SessionHeader& h = env_;
    h.build = options_.build;
    h.platform = options_.platform;
    h.toolchain = thisToolchain();
    h.started = utcNow(false);
    h.seed = seed;
    h.hashEvery = options_.hashFrames ? options_.hashFrames : 1;
    h.scene = scene;
    h.screen = world_.screenSize();
    h.pixelRatio = world_.pixelRatio();
    h.safeArea = world_.safeArea();
    h.language = world_.systemLanguage();
    h.store = world_.store().values();
    // Nothing is attached until the file is open, so a failed begin leaves finish nothing to undo.
    if (!writer_.open(options_.file, h, error)) return false;
    begun_ = true;
    loadsAtBegin_ = loadsSeen_ = world_.sceneLoads();
    world_.input().setListener(this);
    world_.mainThread().setObserver([this](const std::string& name, uint32_t place) {
        if (recording()) writer_.note(name, place);
    });
    return true;
}

void SessionRecorder::inputEvent(const InputEvent& e) {
    if (recording()) writer_.input(e);
}

void SessionRecorder::beforeFrame(float dt) {
    if (!recording()) return;
    if (writer_.bytes() >= options_.policy.fileBytes) {
        // The session goes on unrecorded; what was recorded replays up to here.
        stopped_ = "it reached its size cap of " + std::to_string(options_.policy.fileBytes >> 10) + " KB at frame " +
                   std::to_string(frames_);
        writer_.close(SessionEnd::SizeCap, frames_, world_.sceneLoads() - loadsAtBegin_, hashSoFar());
        logInfo("the session's recording " + options_.file.string() + " stops: " + stopped_);
        return;
    }
    // env_ starts as the header's values and follows each change, so an entry is written only when
    // something differs from the last one.
    if (!(world_.screenSize() == env_.screen)) writer_.screen(env_.screen = world_.screenSize());
    if (world_.pixelRatio() != env_.pixelRatio) writer_.pixelRatio(env_.pixelRatio = world_.pixelRatio());
    if (!(world_.safeArea() == env_.safeArea)) writer_.safeArea(env_.safeArea = world_.safeArea());
    if (world_.systemLanguage() != env_.language) writer_.language(env_.language = world_.systemLanguage());
    writer_.frame(dt);
    ++frames_;
}

void SessionRecorder::afterFrame() {
    if (!recording()) return;
    const bool loaded = world_.sceneLoads() != loadsSeen_;
    loadsSeen_ = world_.sceneLoads();
    // A scene load is hashed where it took effect, so that a replay that drifts says where.
    if (hash_.afterFrame(world_))
        writer_.hash(hash_.lastSample());
    else if (loaded)
        writer_.hash(hashWorld(world_));
    // With flushFrames 60, a load at frame 45 flushes and restarts the count, so the next regular
    // flush is at frame 105.
    if (loaded || ++sinceFlush_ >= options_.flushFrames) {
        sinceFlush_ = 0;
        flush();
    }
}

void SessionRecorder::flush() {
    if (recording() && !writer_.flush()) writeFailed();
}

void SessionRecorder::writeFailed() {
    // The file keeps what was written before; the session goes on unrecorded.
    stopped_ = writer_.error();
    logError("the session's recording stops: " + stopped_);
}

uint64_t SessionRecorder::hashSoFar() const {
    RunHash copy = hash_;
    return copy.finish(world_, {});
}

void SessionRecorder::finish() {
    if (!begun_) return;
    begun_ = false;
    // Detaches even when the writer has already closed at the size cap, or the world would keep
    // calling into this object after it is gone.
    world_.input().setListener(nullptr);
    world_.mainThread().setObserver({});
    if (!recording()) return;
    writer_.close(SessionEnd::Closed, frames_, world_.sceneLoads() - loadsAtBegin_, hashSoFar());
    if (!writer_.error().empty()) writeFailed();
}

}  // namespace engine
