// The arrow-rain ability: the volley's place, the cooldown counter and the button's name.
#include "battle/hero/ability.h"

#include <gtest/gtest.h>

#include "allies_fixture.h"
#include "battle/hero/arrow_mass_tutorial.h"
#include "battle/hero/arrow_pad_abilka.h"

using namespace engine;
using allies_test::AlliesProbe;
using allies_test::BattleWorld;

namespace {

// Builds a small world by hand (camera, button with its counter, volley template, ability) and
// drives it with frames of chosen length, so the cooldown and the volley's life can be checked at
// exact moments. StartAbility is called directly, the frames then run the cooldown down, and the
// tests read the result from the button's name and the counter's text, alpha and local position.
// The last two tests do without this world and step the volley's tutorial notice and the rising
// caption on their own.
struct AbilityWorld : BattleWorld {
    ObjectRef camera, button, counter, volley;
    Ability* ability = nullptr;

    explicit AbilityWorld(float cooldown) {
        camera = w.create("Main Camera");
        camera.setPosition({12, 9, -18});
        camera.addComponent<Camera>();
        button = w.create("b_ability");
        counter = w.create("t_ability_cd", button);
        // The counter waits at local y 100 and comes to y 0 during a cooldown. The uneven x and z
        // let the tests see that only y changes.
        counter.setLocalPosition({0.3f, 100, 0.1f});
        counter.addComponent<Text>();
        volley = w.create("volley");
        w.create("arrow", volley).setLocalPosition({-4, 12, 0});
        w.markAsset(volley);
        ObjectRef holder = w.create("Ability");
        ability = &holder.addComponent<Ability>();
        ability->abilities = {volley};
        ability->abilitiesCooldown = {cooldown};
        // A frame of zero length steps the world once before the test body without using up any
        // cooldown time.
        w.frame(0.f);
    }
    std::string shown() const { return counter.getComponent<Text>()->text; }
    float opacity() const { return counter.getComponent<Text>()->color.a; }
};

}  // namespace

TEST(Ability, CounterRoundsHalfToEven) {
    // Exact halves go to the even neighbour: 9.5 gives 10 and 3.5 gives 4, but 2.5 gives 2 and 0.5
    // gives 0. A timer slightly below zero must read "0", not "-0".
    const std::pair<float, const char*> cases[] = {
        {10.f, "10"}, {9.75f, "10"}, {9.5f, "10"}, {9.49f, "9"}, {3.5f, "4"},
        {2.5f, "2"},  {0.5f, "0"},   {1.5f, "2"},  {0.2f, "0"},  {-0.2f, "0"},
    };
    for (auto [left, text] : cases) EXPECT_EQ(Ability::counterText(left), text) << left;
}

TEST(Ability, VolleyAppearsInFrontOfTheCameraAtEveryZoom) {
    for (float z : {-18.f, -23.f, -26.f}) {
        AbilityWorld a(10.f);
        a.camera.setPosition({7.5f, 8, z});
        a.ability->StartAbility();
        auto copies = a.copiesOf("volley");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].position(), (Vec3{7.5f, 8, 0})) << z;
        // 48 frames make 4.8 seconds, and three more make 5.1, so both checks stay clear of
        // rounding at exactly 5.
        for (int i = 0; i < 48; ++i) a.w.frame(0.1f);
        EXPECT_EQ(a.copiesOf("volley").size(), 1u);
        for (int i = 0; i < 3; ++i) a.w.frame(0.1f);
        EXPECT_TRUE(a.copiesOf("volley").empty()) << "a volley lives 5 seconds";
    }
}

// Steps of 0.25 are exact in binary, so the time left is exact too: 37 steps leave 0.75, and 40
// leave 0. The button gets its name back one step after that, not in the step that reaches zero.
TEST(Ability, CooldownShowsSecondsLeftAndRenamesTheButton) {
    AbilityWorld a(10.f);
    a.w.frame(0.25f);
    EXPECT_EQ(a.button.name(), "b_ability");
    EXPECT_EQ(a.counter.localPosition(), (Vec3{0.3f, 100, 0.1f}));

    a.ability->StartAbility();
    EXPECT_EQ(a.button.name(), "b_ability_off");
    EXPECT_EQ(a.counter.localPosition(), (Vec3{0.3f, 0, 0.1f}));
    a.w.frame(0.25f);
    EXPECT_EQ(a.shown(), "10") << "9.75 left";
    EXPECT_EQ(a.opacity(), 1.f);
    a.w.frame(0.25f);
    EXPECT_EQ(a.shown(), "10") << "9.5 left goes to the even neighbour";
    a.w.frame(0.25f);
    EXPECT_EQ(a.shown(), "9");
    // A second press during the cooldown never reaches the ability: the button's name keeps
    // the battle system from firing it. Run down to zero.
    for (int i = 0; i < 34; ++i) a.w.frame(0.25f);
    EXPECT_EQ(a.shown(), "1") << "0.75 left";
    EXPECT_EQ(a.opacity(), 1.f);
    for (int i = 0; i < 3; ++i) a.w.frame(0.25f);
    EXPECT_EQ(a.shown(), "0");
    EXPECT_EQ(a.button.name(), "b_ability_off");
    EXPECT_EQ(a.opacity(), 0.f) << "the shade alone for the last half second, no 0 over it";
    a.w.frame(0.25f);
    EXPECT_EQ(a.button.name(), "b_ability") << "ready in the first step after the timer reached 0";
    EXPECT_EQ(a.counter.localPosition().y, 100.f);
}

TEST(Ability, CooldownStandsStillWhileTheBattleIsFrozen) {
    AbilityWorld a(3.f);
    a.ability->StartAbility();
    a.w.setTimeScale(0.f);
    // Ten seconds of frames would use up the 3 second cooldown several times over if it ignored
    // the time scale.
    for (int i = 0; i < 100; ++i) a.w.frame(0.1f);
    EXPECT_EQ(a.button.name(), "b_ability_off");
    EXPECT_FLOAT_EQ(a.ability->cooldownLeft(), 3.f);
}

TEST(Ability, ZeroCooldownIsReadyInTheNextStep) {
    AbilityWorld a(0.f);
    a.ability->StartAbility();
    a.w.frame(0.1f);
    EXPECT_EQ(a.button.name(), "b_ability");
}

// Two copies live through two frames and the count is 2, so each copy reports once, not once per
// frame. Without a "TutorialSteps" object the copies must stay silent and cause no callback
// failure.
TEST(ArrowMassTutorial, TellsTheTutorialOnlyWhenThereIsOne) {
    for (bool inTutorial : {true, false}) {
        BattleWorld b;
        AlliesProbe* tutorial = nullptr;
        if (inTutorial) tutorial = &b.w.create("TutorialSteps").addComponent<AlliesProbe>();
        ObjectRef templ = b.w.create("volley");
        templ.addComponent<ArrowMassTutorial>();
        b.w.markAsset(templ);
        b.w.instantiate(templ);
        b.w.instantiate(templ);
        b.w.frame(0.1f);
        b.w.frame(0.1f);
        if (tutorial) {
            EXPECT_EQ(tutorial->arrowMass, 2);
        }
        EXPECT_EQ(b.w.stats().callbackFailures, 0u);
    }
}

TEST(ArrowPadAbilka, CaptionRisesFadesAndGoesAfterASecond) {
    BattleWorld b;
    ObjectRef caption = b.w.create("caption");
    caption.setPosition({0, 10, 0});
    auto& text = caption.addComponent<Text>();
    text.color = {1, 0.5f, 0, 1};
    caption.addComponent<ArrowPadAbilka>();
    b.w.frame(0.25f);
    b.w.frame(0.25f);
    // Half a second lifts the caption from 10 to 12.5, which is 5 units a second, and takes half
    // its alpha; the colour itself stays as set.
    EXPECT_NEAR(caption.position().y, 12.5f, 1e-4f);
    EXPECT_NEAR(text.color.a, 0.5f, 1e-4f);
    EXPECT_EQ(text.color.g, 0.5f);
    b.w.frame(0.25f);
    b.w.frame(0.25f);
    EXPECT_TRUE(caption.alive());
    b.w.frame(0.25f);  // a second after its first step
    EXPECT_FALSE(caption.alive());
}
