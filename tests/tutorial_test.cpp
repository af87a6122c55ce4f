// The tutorial script: its five steps, their hints, codes and waits, the hero's controls, the
// left wall, the hire gold and the way to the menu.
#include <gtest/gtest.h>

#include "battle/hero/controllers.h"
#include "engine/core/log.h"
#include "menu_fixture.h"
#include "tutorial/tutorial_main.h"

using namespace engine;

namespace {
// Stands in for the game system's purse. It keeps each amount in order of arrival, so a test can
// check both how much the script paid and that it paid once.
class GoldProbe : public Component {
public:
    // Stays empty until the script enters step 4, which pays 100.
    std::vector<int32_t> golds;
    void ReceiveGold(int32_t g) { golds.push_back(g); }
    static void describe(Describe<GoldProbe>& d) { d.message("ReceiveGold", &GoldProbe::ReceiveGold); }
};

// Records the scene loads asked for instead of loading anything.
class LoadRecorder : public SceneProvider {
public:
    std::vector<std::string> loads;
    // Returns true so that the caller sees a successful load. A second request would add a second
    // entry to loads, which is how a test can tell one trip to the menu from several.
    bool loadScene(World& w, const std::string& name, std::string&) override {
        loads.push_back(name);
        w.replaceScene(name);  // an empty scene: everything but the survivors goes
        return true;
    }
};

// A bare world holding just the objects the script works on. The constructor ends with one frame,
// so a test starts with step 1 already entered. Tests then drive the script by moving the hero,
// removing the target or broadcasting ArrowMass, and let frames pass for it to react.
struct TutorialWorld : menu_test::Services {
    LogCapture quiet;  // the bare hero's own frame steps fail for want of its parts
    World w{11};
    LoadRecorder recorder;
    ObjectRef hero, hub, target, steps;
    std::vector<ObjectRef> clouds;
    Controllers* controls = nullptr;

    explicit TutorialWorld(Vec3 heroAt = {24, 0, 0}) {
        w.setSceneProvider(&recorder);
        w.create("AppMetrica").addComponent<AnalyticsBridge>();
        hero = w.create("Hero");
        hero.setPosition(heroAt);
        controls = &hero.addComponent<Controllers>();
        // Set before the script runs, so that a test can tell step 1 leaving the flag alone from
        // step 2 clearing it.
        controls->stopMove = true;
        hub = w.create("_GameSystem");
        hub.addComponent<GoldProbe>();
        target = w.create("Target");
        // Created in index order, so the numbers from shown() are the script's own hint indexes.
        for (int i = 0; i < 8; ++i) clouds.push_back(w.create("cloud" + std::to_string(i)));
        steps = w.create("TutorialSteps");
        steps.setPosition({0, 2, 3});
        auto& t = steps.addComponent<TutorialMain>();
        // The hints and the target have to be filled in before the first frame below, the first
        // one in which the script runs.
        t.clouds = clouds;
        t.keys = {target};
        frame();
    }
    // Valid only while the steps object lives. Once the menu load has replaced the scene, tests
    // look at the recorder and the events instead.
    TutorialMain& script() { return *steps.getComponent<TutorialMain>(); }
    void frame(float dt = 1.f / 60) { w.frame(dt); }
    // Runs whole frames until the sum reaches the given time, so it may overshoot by about a
    // frame. Waits in the tests therefore stop about 0.1 s short of a limit or go that far past
    // it.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60) frame();
    }
    // Indexes of the active hints in rising order. Comparing the whole list catches a hint left on
    // from the step before as well as one that is absent.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i)
            if (clouds[size_t(i)].activeSelf()) out.push_back(i);
        return out;
    }
    const std::vector<int32_t>& golds() { return hub.getComponent<GoldProbe>()->golds; }
    std::vector<std::string> events() { return stats->events(); }
    void finishStep1() {
        target.remove();
        frame();
        frame();
    }
    // From the default start at x 24 the first frame sees a move of 4 to the left, the second a
    // height of 2, above the jump limit of 1. It completes step 2 only if finishStep1 ran before.
    void walkAndJump() {
        hero.setPosition({20, 0, 0});
        frame();
        hero.setPosition({20, 2, 0});
        frame();
    }
};
ENGINE_COMPONENT(GoldProbe)
}  // namespace

TEST(Tutorial, RunsItsFiveStepsInOrderAndEndsInTheMenu) {
    TutorialWorld t;
    EXPECT_EQ(t.script().currentStep(), 1);
    // Step n shows hint n - 1, and steps 1, 3 and 4 add a second one: 7, 5 and 6.
    EXPECT_EQ(t.shown(), (std::vector<int>{0, 7}));
    t.frame();
    EXPECT_EQ(t.events(), std::vector<std::string>{"tutor1start"});
    EXPECT_TRUE(t.controls->stopMove) << "step 1 keeps the hero as the scene set him";

    t.finishStep1();
    EXPECT_EQ(t.script().currentStep(), 2);
    EXPECT_EQ(t.shown(), std::vector<int>{1});
    EXPECT_FALSE(t.controls->stopMove);

    t.walkAndJump();
    EXPECT_EQ(t.script().currentStep(), 3);
    EXPECT_EQ(t.shown(), (std::vector<int>{2, 5}));
    EXPECT_TRUE(t.controls->stopMove);
    EXPECT_TRUE(t.controls->stopAttack);
    // The script also shifts its own object along x, to 200 in step 3 and 100 in step 4, keeping
    // the y 2 and z 3 it was placed at.
    EXPECT_EQ(t.steps.position(), Vec3(200, 2, 3));

    t.run(5);
    EXPECT_EQ(t.script().currentStep(), 3) << "without the arrow rain the step waits";
    t.steps.broadcast("ArrowMass");
    // 2.9 s and then 0.2 s lie on both sides of the three-second count that the broadcast starts.
    t.run(2.9f);
    EXPECT_EQ(t.script().currentStep(), 3);
    EXPECT_TRUE(t.golds().empty());
    t.run(0.2f);
    EXPECT_EQ(t.script().currentStep(), 4);
    EXPECT_EQ(t.golds(), std::vector<int32_t>{100}) << "the hire gold, once";
    EXPECT_EQ(t.shown(), (std::vector<int>{3, 6}));
    EXPECT_EQ(t.steps.position(), Vec3(100, 2, 3));
    EXPECT_TRUE(t.controls->stopMove) << "still frozen while hiring";

    // The broadcast that ended step 3 does not carry over: without a new one, step 4 waits as
    // well.
    t.run(8);
    EXPECT_EQ(t.script().currentStep(), 4);
    t.steps.broadcast("ArrowMass");  // the hunter arrived
    t.run(5.1f);
    EXPECT_EQ(t.script().currentStep(), 5);
    EXPECT_EQ(t.shown(), std::vector<int>{4});
    EXPECT_FALSE(t.controls->stopMove);
    EXPECT_FALSE(t.controls->stopAttack);
    EXPECT_EQ(t.golds().size(), 1u);

    t.steps.broadcast("ArrowMass");  // nothing in step 5
    t.run(9.5f);                     // step 5 began a few frames into the last wait
    EXPECT_TRUE(t.recorder.loads.empty());
    // The load has to fall within these 0.7 s, as the list was still empty just before.
    t.run(0.7f);
    EXPECT_EQ(t.recorder.loads, std::vector<std::string>{"MainMenu"});
    // One more second shows that the load is not asked for again.
    t.run(1);
    EXPECT_EQ(t.recorder.loads.size(), 1u);
    EXPECT_EQ(t.events(), (std::vector<std::string>{"tutor1start", "tutor2move", "tutor3arrowmass", "tutor4hirehunter",
                                                    "tutor5ended"}))
        << "the last code is reported although its writer's scene is gone";
}

// When the second wait ends, 4.9 s have passed since the first broadcast but only 2.9 s since the
// second, so step 3 must still hold. A count kept from the first would have run out 1 s after the
// second.
TEST(Tutorial, SecondArrowRainRestartsTheCount) {
    TutorialWorld t;
    t.finishStep1();
    t.walkAndJump();
    t.steps.broadcast("ArrowMass");
    t.run(2);
    t.steps.broadcast("ArrowMass");
    t.run(2.9f);
    EXPECT_EQ(t.script().currentStep(), 3);
    t.run(0.2f);
    EXPECT_EQ(t.script().currentStep(), 4);
}

TEST(Tutorial, ArrowRainBeforeStep3ChangesNothing) {
    TutorialWorld t;
    t.steps.broadcast("ArrowMass");
    t.finishStep1();
    t.steps.broadcast("ArrowMass");
    t.walkAndJump();
    EXPECT_EQ(t.script().currentStep(), 3);
    // A count begun by either early broadcast would leave the timer near zero, far above this
    // bound.
    EXPECT_LT(t.script().stepTimer(), -9999.f) << "the step-3 clock still waits";
}

TEST(Tutorial, StepTwoNeedsBothAMoveAndAJumpInEitherOrder) {
    {
        // One frame is enough for both conditions, since y 3 differs from the start and is above
        // 1.
        TutorialWorld t;
        t.finishStep1();
        t.hero.setPosition({24, 3, 0});  // a jump straight up moves the hero too
        t.frame();
        EXPECT_EQ(t.script().currentStep(), 3);
    }
    {
        TutorialWorld t;
        t.finishStep1();
        t.hero.setPosition({22, 0.5f, 0});  // walked, not jumped
        t.run(1);
        EXPECT_EQ(t.script().currentStep(), 2);
        t.hero.setPosition({22, 1.5f, 0});
        t.frame();
        EXPECT_EQ(t.script().currentStep(), 3);
    }
    {
        TutorialWorld t;
        t.finishStep1();
        t.run(1);  // standing still
        EXPECT_EQ(t.script().currentStep(), 2);
        // The height limit is strict: 1.0 keeps the step waiting, 1.01 below ends it.
        t.hero.setPosition({24, 1.0f, 0});  // y 1 is no jump, but a move
        t.run(0.5f);
        EXPECT_EQ(t.script().currentStep(), 2);
        t.hero.setPosition({24, 0, 0});  // back at the start: moved stays reached
        t.frame();
        t.hero.setPosition({24, 1.01f, 0});
        t.frame();
        EXPECT_EQ(t.script().currentStep(), 3);
    }
}

TEST(Tutorial, LeftWallAt15CountsAsAMove) {
    TutorialWorld t({10, 0, 0});
    // The fixture's first frame has already pushed the hero from x 10 to the wall.
    EXPECT_EQ(t.hero.position(), Vec3(15, 0, 0));
    t.hero.setPosition({-40, 0.5f, 0});
    t.frame();
    // Only x is clamped, the height of 0.5 stays. The wall holds in step 1 too, as the target is
    // still there.
    EXPECT_EQ(t.hero.position(), Vec3(15, 0.5f, 0));
    t.finishStep1();
    t.hero.setPosition({15, 2, 0});
    t.frame();
    EXPECT_EQ(t.script().currentStep(), 3) << "pushed from where it started: already moved";
}
