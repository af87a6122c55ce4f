// A first start played through with scripted input: the tutorial's five steps to the menu, and
// the statistics log of the run holding the tutorial's events in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "battle/allies/system_game.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"
#include "services/usage_statistics.h"
#include "tutorial/tutorial_main.h"

using namespace engine;

namespace {
struct TutorialRun {
    std::filesystem::path dir;
    std::unique_ptr<HeadlessApp> app;
    explicit TutorialRun(const std::string& name) {
        dir = std::filesystem::temp_directory_path() / ("arrowstand_tutor_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        AppOptions o;
        o.dataDir = dir;
        app = std::make_unique<HeadlessApp>(o);
    }
    ~TutorialRun() {
        app.reset();
        std::filesystem::remove_all(dir);
    }
    World& w() { return app->world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step(1.f / 60);
    }
    int step() {
        ObjectRef s = w().find("TutorialSteps");
        return s ? s.getComponent<TutorialMain>()->currentStep() : 0;
    }
    // Runs until the tutorial reaches a step (or leaves the scene), at most seconds long.
    bool runUntil(int wanted, float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60) {
            if (step() >= wanted || w().sceneName() != "tutorial") return true;
            frames(1);
        }
        return step() >= wanted;
    }
    void tapButton(const char* name) {
        ObjectRef b = w().find(name);
        ASSERT_TRUE(b) << name;
        Vec3 s = w().mainCamera().getComponent<Camera>()->worldToScreenPoint(b.position());
        w().input().touchDown(91, {s.x, s.y});
        w().input().touchUp(91, {s.x, s.y});
        frames(2);
    }
};
}  // namespace

namespace {
// Steps 1 to 3 as a new player plays them, from an empty store: the target, a walk and a jump,
// the arrow rain. Ends at the hire step.
void playToTheHireStep(TutorialRun& r) {
    ASSERT_TRUE(r.app->start("boot"));
    r.frames(3);
    ASSERT_EQ(r.w().sceneName(), "tutorial");
    ASSERT_EQ(r.step(), 1);

    // Step 1: the hero shoots against the drag, so a drag to the right and a little down looses
    // arrows to the left and a little up, until the target is shot away.
    Input& in = r.w().input();
    bool down = false;
    for (float aimUp : {0.25f, 0.15f, 0.35f, 0.05f, 0.45f}) {
        in.setAxis("Horizontal2", 0.9f);
        in.setAxis("Vertical2", -aimUp);
        if ((down = r.runUntil(2, 4))) break;
    }
    in.setAxis("Horizontal2", 0);
    in.setAxis("Vertical2", 0);
    ASSERT_TRUE(down) << "the hero's arrows knock the target away";

    // Step 2: walk a little, then jump.
    in.setAxis("Horizontal", -1);
    r.frames(20);
    in.setAxis("Horizontal", 0);
    in.tapJoystick("JoystickRight");
    ASSERT_TRUE(r.runUntil(3, 3)) << "walked and jumped";

    // Step 3: the arrow rain.
    r.frames(5);
    r.tapButton("b_ability");
    ASSERT_TRUE(r.runUntil(4, 8)) << "the rain fell and the count ran out";
}

int32_t battleGold(TutorialRun& r) {
    return r.w().find("_GameSystem").getComponent<SystemGame>()->battleGold();
}
}  // namespace

TEST(TutorialFlow, EmptyStorePlaysTheTutorialToTheMenu) {
    TutorialRun r("full");
    playToTheHireStep(r);
    if (HasFatalFailure()) return;

    // Step 4: hire the hunter with the tutorial's gold.
    r.tapButton("b_hunter");
    ASSERT_TRUE(r.runUntil(5, 8)) << "the hunter came";

    // Step 5: ten seconds of free play, then the menu.
    ASSERT_TRUE(r.runUntil(6, 12));
    r.frames(3);
    EXPECT_EQ(r.w().sceneName(), "MainMenu");
    r.app->shutdown();

    std::vector<std::string> names;
    for (const auto& e : services::readStatsLog(r.dir / services::kStatsLogName)) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tutor1start", "tutor2move", "tutor3arrowmass", "tutor4hirehunter",
                                               "tutor5ended"}));
}

// The hire step asks for the hunter and gives his price: whichever hire the player reaches for
// first, the purse is spent on the hunter alone, the step ends with him, and the tutorial goes
// on to the menu. The guard and the cannon are for hire again in the free play.
TEST(TutorialFlow, TheHireStepEndsWhicheverHireThePlayerTriesFirst) {
    for (const char* first : {"b_hunter", "b_guard", "b_cannon"}) {
        SCOPED_TRACE(first);
        TutorialRun r(std::string("hire_") + first);
        playToTheHireStep(r);
        if (HasFatalFailure()) return;
        ASSERT_EQ(battleGold(r), 250);

        if (ObjectRef b = r.w().find(first)) {
            Vec3 s = r.w().mainCamera().getComponent<Camera>()->worldToScreenPoint(b.position());
            r.w().input().touchDown(91, {s.x, s.y});
            r.w().input().touchUp(91, {s.x, s.y});
            r.frames(2);
        }
        if (std::string(first) != "b_hunter") {
            EXPECT_EQ(battleGold(r), 250) << "only the hunter is for hire in this step";
            EXPECT_EQ(r.step(), 4);
            r.tapButton("b_hunter");
        }
        EXPECT_EQ(battleGold(r), 150);
        ASSERT_TRUE(r.runUntil(5, 8)) << "the hunter ended the step";
        r.frames(2);
        for (const char* other : {"b_guard", "b_cannon"}) {
            ObjectRef b = r.w().find(other);
            EXPECT_TRUE(b && b.activeInHierarchy()) << other << " is back for the free play";
        }
        r.tapButton("b_guard");
        EXPECT_EQ(battleGold(r), 0) << "the guard is hired in the free play";
        ASSERT_TRUE(r.runUntil(6, 12));
        r.frames(3);
        EXPECT_EQ(r.w().sceneName(), "MainMenu");
    }
}
