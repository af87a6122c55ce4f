// The game without a window: a world, its store, scene loader and null audio, stepped with a
// fixed frame time and fed by an optional input script.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/replay/session_recorder.h"
#include "engine/store/file_store.h"

namespace engine {

// One line of an input script: at a frame, a pointer press at a screen position, a named axis
// value (kept until changed; an on-screen joystick with that axis holds its knob at
// base + value x full drag), a key going down or up, or a tap on an on-screen joystick (named
// by its object or one of its axes: held for one frame with the knob on its base).
struct ScriptEvent {
    enum Kind { Press, PressObject, Axis, KeyDown, KeyUp, Tap, FingerDown, FingerMove, FingerUp } kind;
    uint64_t frame = 0;
    Vec2 position;
    std::string axis;  // an axis, a joystick, or the object a PressObject taps
    float value = 0;
    Key key = Key::Unknown;
};

// Reads "<frame> press <x> <y>", "<frame> press <object name>" (a tap where that object shows on
// screen: through the main camera, or on its screen layer), "<frame> axis <name> <value>", "<frame> key <name>
// down|up",
// "<frame> tap <joystick>", and for a finger held over several frames (a drag)
// "<frame> down <x> <y>", "<frame> move <x> <y>", "<frame> up <x> <y>";
// '#' starts a comment. Fails with the line number on a bad line.
std::vector<ScriptEvent> parseInputScript(const std::string& text, std::string& error);

struct AppOptions {
    std::optional<std::filesystem::path> dataDir;  // none: the default data directory
    bool memoryStore = false;                      // keep the store in memory only
    // Where the store lives instead of the data directory (a platform's own storage); unset:
    // the data directory's file, or memory with memoryStore.
    std::function<std::unique_ptr<StoreBackend>()> storeBackend;
    uint64_t seed = 1;
    AssetPaths assets = AssetPaths::standard();
    // Records the session from its start (engine/replay); unset: no recording.
    std::optional<RecordOptions> record;

    // A run that keeps its store in memory (tests, benchmarks).
    static AppOptions inMemory(uint64_t seed = 1) {
        AppOptions o;
        o.memoryStore = true;
        o.seed = seed;
        return o;
    }
};

class HeadlessApp {
public:
    explicit HeadlessApp(AppOptions options);
    ~HeadlessApp();

    World& world() { return world_; }
    SceneLoader& loader() { return loader_; }
    Store& store() { return *store_; }
    PhysicsWorld& physics() { return physics_; }

    // Loads the named scene now; false (with the loader's message logged) when it cannot. With
    // options.record the session's recording begins here, before the scene loads.
    bool start(const std::string& scene);
    // Why the game cannot go on, empty while it can: a step of the program's start that failed
    // (stop()) or a scene that could not be loaded, at the start or later. It has been logged
    // once; the platform stops stepping the game and shows it.
    const std::string& fault() const { return fault_.empty() ? world_.loadFailure() : fault_; }
    // Stops the game for a step of the program's start that failed and has said why.
    void stop(std::string message) {
        if (fault_.empty()) fault_ = std::move(message);
    }
    void setScript(std::vector<ScriptEvent> events) {
        script_ = std::move(events);
        next_ = 0;
    }
    // One frame with the given real time.
    void step(float dt);
    // Writes the store out (also done at the end of every frame that changed it) and closes the
    // session's recording. False, said once, when what changed cannot be written: the progress
    // since the last save that went through is lost.
    bool shutdown();
    // The session's recording, or null when it is not recorded.
    SessionRecorder* recorder() { return recorder_.get(); }

private:
    AppOptions options_;
    std::unique_ptr<Store> store_;
    World world_;
    SceneLoader loader_;
    NullAudioDevice audio_;
    PhysicsWorld physics_;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    std::string fault_;
    bool toldLoss_ = false;
    std::unique_ptr<SessionRecorder> recorder_;
    void startRecording(const std::string& scene);
};

}  // namespace engine
