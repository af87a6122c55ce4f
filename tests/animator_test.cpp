// Animation controllers: parameters, transitions, motions, frames, and bad data.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>

#include "engine/anim/anim_controller.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

// Key times come first in every track entry: [0.25, 0, 1] is x 0, y 1 at 0.25 s, and [0.5, 90] is
// 90 degrees at 0.5 s. Positions are offsets from the object's rest position and scales are
// factors on its rest scale. The order of the transitions matters: Dead stands before Hit, so it
// wins when both could be taken. Tests work out their expected numbers from these keys, so a
// change here means new numbers below.
const char* kFigure = R"({
  "parameters": { "Run": "bool", "Death": "bool", "DeathTr": "trigger", "GetHit1": "trigger" },
  "entry": "Idle",
  "states": {
    "Idle": { "tracks": [] },
    "Run": { "length": 0.5, "tracks": [
      { "target": "Body", "sprites": ["t/walk_1", "t/walk_2"], "fps": 4 },
      { "target": ".", "position": [[0, 0, 0], [0.25, 0, 1], [0.5, 0, 0]] },
      { "target": "Body/Leg", "rotation": [[0, 0], [0.5, 90]] } ] },
    "Hit": { "loop": false, "length": 0.3, "tracks": [
      { "target": "Body", "scale": [[0, 1, 1], [0.3, 2, 0.5]], "rotation": [[0, 0], [0.3, 30]] } ] },
    "Dead": { "loop": false, "length": 1, "tracks": [
      { "target": ".", "rotation": [[0, 0], [1, -90]] },
      { "target": "Body", "alpha": [[0, 1], [1, 0.5]] } ] }
  },
  "transitions": [
    { "from": "*", "to": "Dead", "when": ["DeathTr"] },
    { "from": "*", "to": "Hit", "when": ["GetHit1", "!Death"] },
    { "from": "Idle", "to": "Run", "when": ["Run"] },
    { "from": "Run", "to": "Idle", "when": ["!Run"] },
    { "from": "Hit", "to": "Idle", "atEnd": true }
  ]
})";

// A three-level figure whose object names match the track targets: "." is the object that holds
// the Animator, and "Body/Leg" is a path below it. The rest pose is deliberately not neutral (x 5,
// a mirrored body, a sprite of its own), so a motion that overwrote the pose instead of building
// on it would show.
struct Figure {
    World w;
    ObjectRef root, body, leg;
    Animator* anim = nullptr;
    SpriteRenderer* sprite = nullptr;
    Figure() {
        // Every Figure adds the same name again, so the library has to accept a repeat. EXPECT is
        // used because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_EQ(AnimLibrary::add("test_figure", kFigure), std::nullopt);
        root = w.create("Character");
        root.setPosition({5, 0, 0});
        body = w.create("Body", root);
        body.setLocalScale({-1, 1, 1});  // mirrored by game code
        sprite = &w.addComponent<SpriteRenderer>(body);
        sprite->sprite = Sprite::named("t/stand");
        leg = w.create("Leg", body);
        anim = &w.addComponent<Animator>(root);
        anim->controller = "test_figure";
    }
    // Plays whole frames of dt. The small margin keeps rounding in the summed t from adding a
    // frame: 0.2 s at 0.05 s is four frames, not five.
    void run(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) w.frame(dt);
    }
    float angleZ(ObjectRef o) { return o.localEulerAngles().z; }
};

}  // namespace

// A set call counts only if the name matches exactly, case included, and the kind matches too; any
// other call leaves no value and no pending trigger behind.
TEST(Animator, ParametersTheControllerLacksDoNothing) {
    Figure f;
    f.anim->setBool("Run", true);
    f.anim->setBool("run", true);      // wrong case: not a parameter
    f.anim->setTrigger("Run");         // a bool is no trigger
    f.anim->setTrigger("death");       // the hero's trigger, not this figure's
    f.anim->setBool("DeathTr", true);  // a trigger is no bool
    EXPECT_TRUE(f.anim->getBool("Run"));
    EXPECT_FALSE(f.anim->getBool("run"));
    EXPECT_FALSE(f.anim->triggerPending("Run"));
    EXPECT_FALSE(f.anim->triggerPending("death"));
    EXPECT_FALSE(f.anim->getBool("DeathTr"));
    f.run(0.1f);
    EXPECT_EQ(f.anim->state, "Run");

    // Without a controller an animator just keeps what it is given.
    World w;
    auto& bare = w.addComponent<Animator>(w.create("x"));
    bare.setBool("Anything", true);
    bare.setTrigger("death");
    w.frame(0.1f);
    EXPECT_TRUE(bare.getBool("Anything"));
    // Taking a trigger reports that it was pending and clears it in the same call, so the check
    // after it must find nothing.
    EXPECT_TRUE(bare.takeTrigger("death"));
    EXPECT_FALSE(bare.triggerPending("death"));
}

TEST(Animator, RunCycleMovesAndSwapsAndStopRestoresTheRestPose) {
    Figure f;
    f.run(0.1f);
    EXPECT_EQ(f.anim->state, "Idle");
    f.anim->setBool("Run", true);
    f.w.frame(0.05f);  // enters Run at time 0
    EXPECT_EQ(f.anim->state, "Run");
    // The entering frame left the clock at 0, so this brings it to 0.2 s. At 4 frames a second the
    // second sprite starts at 0.25 s, and the first is still showing.
    f.run(0.2f);
    EXPECT_EQ(f.sprite->sprite.name(), "t/walk_1");
    f.run(0.05f);  // half the cycle: the top of the bob
    EXPECT_NEAR(f.root.position().y, 1.f, 1e-4);
    EXPECT_NEAR(f.root.position().x, 5.f, 1e-4);
    EXPECT_NEAR(f.angleZ(f.leg), 45.f, 0.1);
    f.run(0.05f);  // 0.3 s: the second frame
    EXPECT_EQ(f.sprite->sprite.name(), "t/walk_2");
    f.run(0.3f);  // 0.6 s: wrapped round to 0.1 s
    // 0.1 s is 0.4 of the way to the key at 0.25 s, where y is 1, so the bob stands at 0.4.
    EXPECT_NEAR(f.root.position().y, 0.4f, 1e-3);
    EXPECT_EQ(f.sprite->sprite.name(), "t/walk_1");

    f.anim->setBool("Run", false);
    // Idle has no tracks, so everything Run moved must go back to its rest value in this one
    // frame, the sprite included.
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Idle");
    EXPECT_NEAR(f.root.position().y, 0.f, 1e-6);
    EXPECT_NEAR(f.angleZ(f.leg), 0.f, 1e-3);
    EXPECT_EQ(f.sprite->sprite.name(), "t/stand");
}

TEST(Animator, HitFlinchRestartsOnEveryHitAndKeepsTheMirror) {
    Figure f;
    f.w.frame(0.05f);
    f.anim->setTrigger("GetHit1");
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Hit");
    EXPECT_FALSE(f.anim->triggerPending("GetHit1")) << "the transition takes the trigger";
    f.run(0.15f);
    // Half of the 0.3 s flinch: the x factor is midway between 1 and 2, and 1.5 times the body's
    // own -1 gives -1.5. The y factor is midway between 1 and 0.5.
    EXPECT_NEAR(f.body.localScale().x, -1.5f, 1e-4) << "the flinch keeps the figure mirrored";
    EXPECT_NEAR(f.body.localScale().y, 0.75f, 1e-4);
    EXPECT_NEAR(f.angleZ(f.body), 15.f, 0.1) << "one track may move several properties";
    f.anim->setTrigger("GetHit1");
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Hit");
    EXPECT_FLOAT_EQ(f.anim->stateTime, 0.f) << "a new hit starts the flinch again";
    // The scale is changed from outside while a scale track is playing. The end of the flinch must
    // leave this new value, not the -1 the body had when the flinch began.
    f.body.setLocalScale({1, 1, 1});  // the game turns the figure round meanwhile
    f.run(0.35f);
    EXPECT_EQ(f.anim->state, "Idle");
    EXPECT_FLOAT_EQ(f.body.localScale().x, 1.f);
    EXPECT_FLOAT_EQ(f.body.localScale().y, 1.f);
    EXPECT_NEAR(f.angleZ(f.body), 0.f, 1e-3);
}

TEST(Animator, DeathFallsAndStaysDown) {
    Figure f;
    f.anim->setBool("Run", true);
    f.run(0.2f);
    f.anim->setTrigger("GetHit1");  // the hit that kills comes first
    // Death also shuts the Hit transition through its "!Death" condition. It stays true, so Hit
    // cannot interrupt the fall later on.
    f.anim->setBool("Death", true);
    f.anim->setTrigger("DeathTr");
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Dead") << "the death transition is checked first";
    // The figure had run for 0.15 s and stood at y 0.6. Dead has no position track, so only the
    // change of state can bring it back to 0.
    EXPECT_NEAR(f.root.position().y, 0.f, 1e-6) << "the run bob is undone";
    // Twice the length of Dead. The state does not loop, so the last keys must hold: -90 degrees
    // and alpha 0.5.
    f.run(2.f);
    EXPECT_EQ(f.anim->state, "Dead") << "further hits do not leave the fall";
    EXPECT_NEAR(f.angleZ(f.root), 270.f, 0.1);  // -90, as the engine reports angles in 0..360
    EXPECT_NEAR(f.sprite->color.a, 0.5f, 1e-4);
}

// The copy is made in the middle of a run, then the two are given opposite values, first one way
// and then the other. Parameters shared between them, or a copy still tied to the original's,
// would fail one of the two rounds.
TEST(Animator, ACopyFollowsItsOwnParameters) {
    Figure f;
    f.anim->setBool("Run", true);
    f.run(0.1f);
    ASSERT_EQ(f.anim->state, "Run");
    ObjectRef copy = f.w.instantiate(f.root, {0, 0, 0}, Quat{});
    Animator* other = copy.getComponent<Animator>();
    ASSERT_NE(other, nullptr);
    other->setBool("Run", false);
    f.w.frame(0.05f);
    EXPECT_EQ(other->state, "Idle") << "the copy stops on its own parameter";
    EXPECT_EQ(f.anim->state, "Run") << "the original keeps running";
    f.anim->setBool("Run", false);
    other->setBool("Run", true);
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Idle");
    EXPECT_EQ(other->state, "Run");
}

TEST(Animator, ABoolSetEveryFrameFollowsAChangeOfController) {
    Figure f;
    ASSERT_EQ(AnimLibrary::add("test_still", R"({"parameters": {"Sit": "bool"}, "states": {"A": {}}})"), std::nullopt);
    // Sets true, false, true, so the last call has to win over the earlier ones for the same name.
    for (int i = 0; i < 3; ++i) f.anim->setBool("Run", i != 1);
    EXPECT_TRUE(f.anim->getBool("Run"));
    // The new controller has no "Run": setting it now does nothing, as for any unknown name.
    f.anim->controller = "test_still";
    f.anim->setBool("Run", true);
    EXPECT_FALSE(f.anim->getBool("Run"));
    f.anim->setBool("Sit", true);
    EXPECT_TRUE(f.anim->getBool("Sit"));
    f.anim->controller = "test_figure";
    // False goes first so that the true after it is a real change, whatever value was left from
    // before the switch.
    f.anim->setBool("Run", false);
    f.anim->setBool("Run", true);
    EXPECT_TRUE(f.anim->getBool("Run"));
    // This is the test's first frame, and it ends in Run though the entry state is Idle: the
    // transition does not wait for a frame spent in Idle.
    f.w.frame(0.05f);
    EXPECT_EQ(f.anim->state, "Run");
}

// The animator's stepped result is held against track.sample, asked afresh for the time within the
// loop, so its answer must not depend on how the clock got there.
TEST(Animator, AMotionShowsItsKeysAtTheTimeWithinTheLoopHoweverTheClockMoves) {
    // Uneven key times, one time given twice, nothing before the first key.
    ASSERT_EQ(AnimLibrary::add("test_sway", R"({"entry": "Sway", "states": {"Sway": {"length": 0.7, "tracks": [
        {"target": ".", "position": [[0.05, 0, 0], [0.1, 1, -1], [0.3, -0.5, 2], [0.3, 3, 3], [0.65, 0.25, -2]]}]}}})"),
              std::nullopt);
    World w;
    ObjectRef o = w.create("Swayer");
    o.setPosition({2, 1, 0});
    Animator& anim = w.addComponent<Animator>(o);
    anim.controller = "test_sway";
    const AnimTrack& track = anim.controllerData()->states[0].tracks[0];
    // Compares the exact bits, since a tolerance would hide small differences between the two ways
    // of reaching a value.
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    // Small and large steps, whole loops, and the clock set back a little or a lot, far ahead
    // and past 2^24 loops.
    const float steps[] = {1 / 60.f, 0.013f, 0.7f, 1 / 60.f, 5.37f, 0.05f, 1.4f, 0.35f};
    const float settings[] = {0.f, 0.31f, 0.049f, 55.55f, 0.3f, 7000.123f, 2.5e7f, 0.65f};
    for (int i = 0; i < 400; ++i) {
        // Each setting is used once in the 400 steps. The last is 0.65 followed by a step of 0.35,
        // which makes 1.0, or about 0.3 within the loop, right where two keys share a time.
        if (i % 50 == 49) anim.stateTime = settings[(i / 50) % 8];
        // The lower bound keeps the clock above zero. Near 2.5e7 neighbouring floats are 2 apart,
        // so taking away 0.45 would change nothing.
        if (i % 10 == 4 && anim.stateTime > 1.f && anim.stateTime < 1e7f) anim.stateTime -= 0.45f;
        anim.step(steps[i % 8]);
        const auto v = track.sample(std::fmod(anim.stateTime, 0.7f));
        const Vec3 p = o.localPosition();
        ASSERT_EQ(bits(p.x), bits(2.f + v[0])) << "step " << i << " at " << anim.stateTime;
        ASSERT_EQ(bits(p.y), bits(1.f + v[1])) << "step " << i << " at " << anim.stateTime;
    }
}

TEST(Animator, FrozenTimeFreezesTheAnimation) {
    Figure f;
    f.anim->setBool("Run", true);
    f.run(0.1f);
    // By now Run is 0.05 s in and y is 0.2, so a fall back to the rest pose would be noticed as
    // well as further movement.
    float y = f.root.position().y, t = f.anim->stateTime;
    f.w.setTimeScale(0);
    f.run(0.5f);
    EXPECT_FLOAT_EQ(f.root.position().y, y);
    EXPECT_FLOAT_EQ(f.anim->stateTime, t);
}

// Every text must be refused with a message that points to the place of the fault. For example,
// the rotation keys at 0.5 and then 0.2 go back in time, so the second, rotation[1], is named.
TEST(Animator, BadControllerFilesNameTheFaultAndLoadNothing) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"{", "anim/bad.json"},
        {R"({"states": {}})", "at least one state"},
        {R"({"parameters": {"Run": "float"}, "states": {"A": {}}})", "parameters.Run"},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "B"}]})", "transitions[0].to"},
        {R"({"states": {"A": {}}, "transitions": [{"from": "A", "to": "A", "when": ["Run"]}]})",
         "\"Run\" is not a parameter"},
        {R"({"parameters": {"T": "trigger"}, "states": {"A": {}}, "transitions": [{"from": "*", "to": "A", "when": ["!T"]}]})",
         "cannot be negated"},
        {R"({"states": {"A": {"tracks": [{"target": "Body"}]}}})", "states.A.tracks[0]: a track needs"},
        {R"({"states": {"A": {"tracks": [{"rotation": [[0.5, 1], [0.2, 3]]}]}}})", "rotation[1]"},
        {R"({"states": {"A": {"tracks": [{"scale": [[0, 1]]}]}}})", "scale[0]"},
        {R"({"states": {"A": {"lenght": 1}}})", "unknown key \"lenght\""},
    };
    for (const Case& c : cases) {
        auto err = AnimLibrary::add("bad", c.text);
        // Stops the test if the text was accepted, because the next line reads the message out of
        // err.
        ASSERT_TRUE(err.has_value()) << c.text;
        EXPECT_NE(err->find(c.expect), std::string::npos) << *err;
    }
    // A controller name that is missing, or that tries to leave the anim folder, loads
    // nothing; the animator then just keeps its parameters.
    for (const char* name : {"no_such_controller", "../scenes/Battle"}) {
        World w;
        auto& a = w.addComponent<Animator>(w.create("x"));
        a.controller = name;
        a.setBool("Run", true);
        w.frame(0.1f);
        EXPECT_EQ(a.controllerData(), nullptr) << name;
        // With no controller loaded there is no list of names to check against, so "Run" is kept,
        // unlike an unknown name under a loaded controller.
        EXPECT_TRUE(a.getBool("Run")) << name;
        EXPECT_TRUE(a.state.empty()) << name;
    }
}

TEST(Animator, EveryControllerInTheAssetsReads) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(ARROWSTAND_SOURCE_ASSETS) / "anim")) {
        if (e.path().extension() != ".json") continue;
        ++files;
        auto c = AnimLibrary::get(e.path().stem().string());
        EXPECT_NE(c, nullptr) << e.path();
    }
    // Without this the test would pass on a folder with no controllers in it, as the loop would
    // check nothing.
    EXPECT_GE(files, 1);
}
