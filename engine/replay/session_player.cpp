/*
 * Feeds a recording back into a world and compares hashes on the way. setUp comes first; then each
 * frame takes beforeFrame, the world's own frame with the time it returned, and afterFrame. Both
 * read the frame at played_ but only afterFrame moves it on, so they must alternate. The first
 * mismatch is kept, and later frames are no longer compared.
 */
#include "engine/replay/session_player.h"

#include "engine/core/world.h"

namespace engine {

SessionPlayer::SessionPlayer(World& world, const SessionRecording& recording)
    : world_(world), recording_(recording), hash_(recording.header.hashEvery) {}

SessionPlayer::~SessionPlayer() {
    world_.mainThread().setReplaying(false);
}

void SessionPlayer::setUp() {
    const SessionHeader& h = recording_.header;
    world_.setScreenSize(h.screen);
    world_.setPixelRatio(h.pixelRatio);
    world_.setSafeArea(h.safeArea);
    world_.setSystemLanguage(h.language);
    world_.mainThread().setReplaying(true);
    loadsAtStart_ = world_.sceneLoads();
}

float SessionPlayer::beforeFrame() {
    // Needs done() to be false, since played_ indexes the frames directly.
    const SessionFrame& f = recording_.frames[played_];
    Input& input = world_.input();
    for (uint32_t i = f.firstInput; i < f.firstInput + f.inputs; ++i) {
        const SessionInput& in = recording_.inputs[i];
        switch (in.kind) {
            case SessionInput::Event: {
                InputEvent e = in.event;
                if (e.kind == InputEvent::Axis || e.kind == InputEvent::Tap) e.name = recording_.names[in.text];
                input.apply(e);
                break;
            }
            case SessionInput::Screen:
                world_.setScreenSize(in.screen);
                break;
            case SessionInput::PixelRatio:
                world_.setPixelRatio(in.value);
                break;
            case SessionInput::SafeArea:
                world_.setSafeArea(in.insets);
                break;
            case SessionInput::Language:
                world_.setSystemLanguage(recording_.names[in.text]);
                break;
        }
    }
    for (uint32_t i = f.firstNote; i < f.firstNote + f.notes; ++i)
        world_.mainThread().replay(recording_.names[recording_.notes[i].name], recording_.notes[i].place);
    return f.dt;
}

bool SessionPlayer::afterFrame() {
    // From here played_ counts this frame too: a mismatch in frames[0] gives driftFrame_ 1, which
    // leaves 0 free to mean no drift.
    const SessionFrame& f = recording_.frames[played_++];
    // Comes before the early return because sessionHash also covers frames without a recorded
    // hash.
    hash_.afterFrame(world_);
    if (!f.hashed || drifted()) return !drifted();
    // With hashEvery 60, frame 120 reuses the sample hash_ just took, while a scene load recorded
    // at frame 75 needs a fresh hash.
    const uint64_t now =
        world_.frameCount() % recording_.header.hashEvery == 0 ? hash_.lastSample() : hashWorld(world_);
    ++checks_;
    if (now == f.hash) {
        lastInStep_ = played_;
        return true;
    }
    driftFrame_ = played_;
    expected_ = f.hash;
    actual_ = now;
    return false;
}

uint64_t SessionPlayer::sessionHash() const {
    RunHash copy = hash_;
    return copy.finish(world_, {});
}

uint64_t SessionPlayer::sceneLoads() const {
    return world_.sceneLoads() - loadsAtStart_;
}

}  // namespace engine
