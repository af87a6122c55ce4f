/*
 * Runs a game world without a window, fed by a timed input script and optionally recorded.
 * parseInputScript() turns text into events sorted by frame, and step() delivers those that are
 * due before it advances the world. The constructor wires the store, scene loader, audio and
 * physics into the world; start() then sets up recording and loads the scene, and has to come
 * before the first step(). shutdown() finishes the recording and flushes the store, and the
 * destructor calls it as well.
 */
#include "engine/platform/headless/headless_app.h"

#include <cctype>
#include <sstream>

#include "engine/assets/translations_file.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_components.h"

namespace engine {

namespace {
// Scripted presses use ids of -1001 and below, so this held finger cannot clash with them.
constexpr int64_t kScriptFinger = -999;
Key keyNamed(const std::string& n) {
    static const std::pair<const char*, Key> names[] = {
        {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down},   {"a", Key::A},
        {"d", Key::D},         {"w", Key::W},         {"s", Key::S},   {"space", Key::Space}, {"escape", Key::Escape},
        {"enter", Key::Enter}, {"p", Key::P},         {"m", Key::M},   {"z", Key::Z},         {"f11", Key::F11}};
    for (auto& [name, key] : names)
        if (n == name) return key;
    return Key::Unknown;
}
}  // namespace

// Stops at the first bad line and returns an empty list with error set. A script of blank lines
// and comments also returns an empty list but leaves error alone, so the caller must look at error
// to tell them apart.
std::vector<ScriptEvent> parseInputScript(const std::string& text, std::string& error) {
    std::vector<ScriptEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string word;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Read signed, so that a minus sign is refused instead of wrapping round to a frame far on.
        int64_t frame = -1;
        if (!(ls >> frame) || frame < 0) {
            error = "line " + std::to_string(lineNo) + ": expected a frame number (0 or more)";
            return {};
        }
        ScriptEvent e{};
        e.frame = uint64_t(frame);
        ls >> word;
        bool ok = false;
        if (word == "press") {
            std::string first;
            ok = bool(ls >> first);
            // The first character decides: "press 12 34" is a point, while "press b_revive" names
            // an object, kept in the axis field. An object whose name starts with a digit, a minus
            // or a dot cannot be pressed by name.
            if (ok && !first.empty() &&
                (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-' || first[0] == '.')) {
                e.kind = ScriptEvent::Press;
                std::istringstream xs(first);
                ok = bool(xs >> e.position.x) && bool(ls >> e.position.y);
            } else if (ok) {
                e.kind = ScriptEvent::PressObject;
                e.axis = first;
            }
        } else if (word == "axis") {
            e.kind = ScriptEvent::Axis;
            ok = bool(ls >> e.axis >> e.value);
        } else if (word == "down" || word == "move" || word == "up") {
            e.kind = word == "down"   ? ScriptEvent::FingerDown
                     : word == "move" ? ScriptEvent::FingerMove
                                      : ScriptEvent::FingerUp;
            ok = bool(ls >> e.position.x >> e.position.y);
        } else if (word == "tap") {
            e.kind = ScriptEvent::Tap;
            ok = bool(ls >> e.axis);
        } else if (word == "key") {
            std::string name, dir;
            ok = bool(ls >> name >> dir) && (dir == "down" || dir == "up");
            e.key = keyNamed(name);
            e.kind = dir == "down" ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
            ok = ok && e.key != Key::Unknown;
        }
        // An unknown word leaves ok false, and a leftover word after a valid command is refused
        // too, so "tap A B" is an error.
        std::string rest;
        if (!ok || (ls >> rest)) {
            error = "line " + std::to_string(lineNo) +
                    ": expected 'press X Y', 'press OBJECT', 'down|move|up X Y', 'axis NAME VALUE', 'tap JOYSTICK' or "
                    "'key NAME down|up'";
            return {};
        }
        out.push_back(e);
    }
    // The sort must be stable, because events of one frame have to keep their order in the script:
    // a "down" and an "up" both at frame 5 would otherwise be able to swap.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return out;
}

// The memory store wins over a supplied backend, and that wins over files in the data folder.
static std::unique_ptr<Store> makeStore(const AppOptions& o) {
    if (o.memoryStore) return std::make_unique<Store>(std::make_unique<MemoryStoreBackend>());
    if (o.storeBackend) return std::make_unique<Store>(o.storeBackend());
    auto backend = std::make_unique<FileStoreBackend>(o.dataDir ? *o.dataDir : defaultDataDir());
    return std::make_unique<Store>(std::move(backend));
}

// The later initialisers read options_, not the moved-from parameter, so options_ must stay
// declared ahead of those members in the class.
HeadlessApp::HeadlessApp(AppOptions options)
    : options_(std::move(options)), store_(makeStore(options_)), world_(options_.seed), loader_(options_.assets) {
    world_.setStore(store_.get());
    world_.setSceneProvider(&loader_);
    world_.setAudio(&audio_);
    setUpPhysics(world_, physics_, options_.assets);
    // Missing translations are logged and the app carries on.
    if (auto error = loadTranslations(options_.assets, world_.translations()))
        logError(*error + "; the game's texts are drawn in English");
}

HeadlessApp::~HeadlessApp() {
    shutdown();
}

bool HeadlessApp::start(const std::string& scene) {
    // What the game sees of the screen must not depend on whether frames are drawn, or a
    // session drawn in a window would not replay without one.
    followScreenChanges(world_);
    // Recording begins before the scene is loaded. If it cannot start, the scene is loaded all the
    // same, and the return value speaks for the scene alone.
    if (options_.record && !recorder_) startRecording(scene);
    return world_.loadSceneNow(scene);
}

void HeadlessApp::startRecording(const std::string& scene) {
    RecordOptions o = *options_.record;
    std::string error;
    // An explicit file is used as given. Otherwise a new one is made in the chosen folder, or
    // failing that in the store's own folder.
    if (o.file.empty()) {
        std::filesystem::path folder = o.folder;
        if (folder.empty() && store_->backend()) folder = store_->backend()->folder();
        if (folder.empty()) {
            logInfo("this session is not recorded: there is no data folder to keep it in");
            return;
        }
        o.file = newRecordingFile(folder, o.policy, error);
        if (o.file.empty()) {
            logError("this session is not recorded: " + error);
            return;
        }
    }
    recorder_ = std::make_unique<SessionRecorder>(world_, std::move(o));
    if (!recorder_->begin(scene, options_.seed, error)) {
        logError("this session is not recorded: " + error);
        // step() and shutdown() test this pointer, so clearing it switches recording off for the
        // session.
        recorder_.reset();
    }
}

void HeadlessApp::step(float dt) {
    // This is the number of the frame about to run: with frameCount() at 4, events for frame 5 go
    // out now, along with earlier ones not yet delivered.
    uint64_t frame = world_.frameCount() + 1;
    Input& in = world_.input();
    while (next_ < script_.size() && script_[next_].frame <= frame) {
        const ScriptEvent& e = script_[next_++];
        switch (e.kind) {
            case ScriptEvent::Press:
                // A tap: down now, up in the next frame.
                in.touchDown(-1000 - int64_t(next_), e.position);
                in.touchUp(-1000 - int64_t(next_), e.position);
                break;
            case ScriptEvent::PressObject: {
                Vec2 at;
                // The object is looked up when the event is due, not at parsing, so the press
                // lands where it is in that frame.
                if (!screenPointOf(world_, world_.find(e.axis), at)) {
                    logWarning("input script: \"" + e.axis + "\" is not on the screen; the press is dropped");
                    break;
                }
                // next_ has already moved past this event, so the script's first event gets id
                // -1001 and each press has its own.
                in.touchDown(-1000 - int64_t(next_), at);
                in.touchUp(-1000 - int64_t(next_), at);
                break;
            }
            case ScriptEvent::Axis:
                in.setAxis(e.axis, e.value);
                break;
            case ScriptEvent::KeyDown:
                in.keyDown(e.key);
                break;
            case ScriptEvent::KeyUp:
                in.keyUp(e.key);
                break;
            case ScriptEvent::Tap:
                in.tapJoystick(e.axis);
                break;
            // The script's one held finger.
            case ScriptEvent::FingerDown:
                in.touchDown(kScriptFinger, e.position);
                break;
            case ScriptEvent::FingerMove:
                in.touchMove(kScriptFinger, e.position);
                break;
            case ScriptEvent::FingerUp:
                in.touchUp(kScriptFinger, e.position);
                break;
        }
    }
    // The recorder is called after the script's input has gone in and before the world uses it;
    // afterFrame() must follow the same frame.
    if (recorder_) recorder_->beforeFrame(dt);
    world_.frame(dt);
    if (recorder_) recorder_->afterFrame();
}

// May run twice, once by the caller and again from the destructor, so toldLoss_ limits the error
// to one message. The result stays false for as long as the flush fails; having no store counts as
// success.
bool HeadlessApp::shutdown() {
    if (recorder_) recorder_->finish();
    if (!store_ || store_->flush(true)) return true;
    if (!toldLoss_) {
        std::string why = store_->backend() ? store_->backend()->failure() : std::string();
        logError((why.empty() ? std::string("the store cannot be written") : why) +
                 ": the progress since the last save that went through is lost");
        toldLoss_ = true;
    }
    return false;
}

}  // namespace engine
