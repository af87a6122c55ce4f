/*
 * Builds an app from a recording's header and plays the recorded frames back through the session
 * player. The constructor prepares both, start() loads the first scene, and step() puts one app
 * step between the player's beforeFrame() and afterFrame(). Once the stepping has ended,
 * endInStep() compares the result with the recording's end. The free functions put into words
 * where a recording comes from and what may keep its replay from matching.
 */
#include "app/run/session_replay.h"

#include "scene/run_services.h"

namespace {

engine::AppOptions appFor(const engine::SessionRecording& r, engine::AssetPaths assets) {
    engine::AppOptions o;
    o.seed = r.header.seed;
    o.assets = std::move(assets);
    // The store as the session found it, kept in memory: a replay never touches the player's files.
    engine::StoreValues values = r.header.store;
    // The lambda holds its own copy of the values, so each backend it makes starts from the
    // recorded store, whatever an earlier one has saved.
    o.storeBackend = [values] {
        auto backend = std::make_unique<engine::MemoryStoreBackend>();
        backend->saved_ = values;
        return backend;
    };
    return o;
}

// "3fa2c1b0e4d2 (874d8dd)" gives "3fa2c1b0e4d2". Without a space find() returns npos, and substr()
// then keeps the whole string.
std::string digestOf(const std::string& build) {
    return build.substr(0, build.find(' '));
}

}  // namespace

bool sameBuild(const std::string& a, const std::string& b) {
    return digestOf(a) == digestOf(b);
}

SessionReplay::SessionReplay(const engine::SessionRecording& recording, engine::AssetPaths assets)
    : recording_(recording), app_(appFor(recording, std::move(assets))), player_(app_.world(), recording) {
    // Called before start(), so the world is set up by the time the first scene loads.
    player_.setUp();
}

SessionReplay::~SessionReplay() {
    app_.shutdown();
}

bool SessionReplay::start() {
    if (!app_.start(recording_.header.scene)) return false;
    // As every platform does after its first scene: a start outside the boot scene gets the
    // run's service objects.
    makeRunServices(app_.world(), app_.loader());
    return true;
}

bool SessionReplay::step() {
    // A drift ends the replay for good, which leaves the world at the frame where it was noticed.
    if (player_.done() || player_.drifted()) return false;
    // The sign is tested before the cast, since -1 as uint64_t would be a huge frame number. With
    // 5400 the last frame played is the 5400th.
    if (until_ >= 0 && player_.played() >= uint64_t(until_)) return false;
    // The player supplies the frame time, so the app steps by the recorded times and not by a
    // fixed one.
    app_.step(player_.beforeFrame());
    player_.afterFrame();
    return true;
}

bool SessionReplay::endInStep() const {
    if (recording_.end == engine::SessionEnd::Cut) return !player_.drifted();
    // A recording stopped at its size cap is compared here too. All three values have to match: an
    // equal hash with another count of scene loads still fails.
    return !player_.drifted() && player_.sessionHash() == recording_.endHash &&
           player_.played() == recording_.endFrames && player_.sceneLoads() == recording_.endSceneLoads;
}

std::string describeRecording(const engine::SessionRecording& r) {
    const engine::SessionHeader& h = r.header;
    const std::string who = h.platform == "desktop" ? "the desktop game's"
                            : h.platform == "web"   ? "the browser game's"
                                                    : "the " + h.platform + " runner's";
    return who + " session of " + h.started + ", build " + h.build + ", " + h.toolchain + ": " +
           std::to_string(r.frames.size()) + " frames from the scene \"" + h.scene + "\"";
}

std::vector<std::string> replayCaveats(const engine::SessionRecording& r, const std::string& thisBuild,
                                       const std::string& thisToolchain) {
    std::vector<std::string> out;
    const engine::SessionHeader& h = r.header;
    // Only the digests decide, though the message shows both identities in full.
    if (!sameBuild(h.build, thisBuild))
        out.push_back("recorded by another build (" + h.build + "; this is " + thisBuild +
                      "): the game may have changed since, so the replay may leave the recording");
    // The whole strings are compared, so another version of the same compiler also adds this line.
    if (h.toolchain != thisToolchain) {
        const std::string by = h.platform == "web" ? "in the browser (" + h.toolchain + ")" : "by " + h.toolchain;
        out.push_back("recorded " + by + "; this runner is built by " + thisToolchain +
                      ", whose maths library may differ in the last bits: the replay cannot promise to stay in step "
                      "(a build of the same kind replays it exactly)");
    }
    if (r.end == engine::SessionEnd::Cut)
        out.push_back("the recording stops at frame " + std::to_string(r.frames.size()) +
                      " without its end (the game stopped before closing it, or the file was cut): replaying the "
                      "frames it holds");
    else if (r.end == engine::SessionEnd::SizeCap)
        out.push_back("the recording stops at frame " + std::to_string(r.frames.size()) +
                      ", where it reached its size cap (the session went on unrecorded)");
    return out;
}
