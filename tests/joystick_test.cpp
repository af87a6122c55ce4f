// On-screen joysticks: axes from fingers, keys, scripts; finger ownership; tap vs drag.
#include "engine/controls/joystick.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

constexpr float kW = 1280, kH = 720;
constexpr float kFull = kH / 2.7f;

// The battle's pair: the left joystick on the left 40 % of the screen, the right one on the
// rest, each with a base, a knob and a part that shows only while held (a child of the knob).
struct Sticks {
    World& w;
    ObjectRef left, right, base2, stick2, joyRight, base1, stick1;
    Joystick *jl = nullptr, *jr = nullptr;

    explicit Sticks(World& world) : w(world) {
        w.setScreenSize({kW, kH});
        ObjectRef layer = w.create("UI");
        w.addComponent<ScreenLayer>(layer);
        left = w.create("JoystickLeft", layer);
        right = w.create("JoystickRight", layer);
        auto& rl = w.addComponent<UiRect>(left);
        rl.size = {0.4f * kW, kH};
        rl.pivot = {0, 0};
        auto& rr = w.addComponent<UiRect>(right);
        rr.size = {0.6f * kW, kH};
        rr.anchor = {1, 0};
        rr.anchoredPosition = {-0.6f * kW, 0};
        rr.pivot = {0, 0};
        rl.layout();
        rr.layout();
        base1 = w.create("JoystickBase1", left);
        base1.setPosition({200, 200, 0});
        stick1 = w.create("Stick1", base1);
        stick1.setPosition({200, 200, 0});
        base2 = w.create("JoystickBase2", right);
        base2.setPosition({1000, 200, 0});
        stick2 = w.create("Stick2", right);
        stick2.setPosition({1000, 200, 0});
        joyRight = w.create("joyRight", stick2);
        jl = &w.addComponent<Joystick>(left);
        jl->horizontalAxis = "Horizontal";
        jl->base = base1;
        jl->knob = stick1;
        jr = &w.addComponent<Joystick>(right);
        jr->horizontalAxis = "Horizontal2";
        jr->verticalAxis = "Vertical2";
        jr->base = base2;
        jr->knob = stick2;
        jr->held = joyRight;
    }
    float drag() const { return (stick2.position() - base2.position()).length(); }
    float tapDistance() const { return (joyRight.position() - base2.position()).length(); }
    float axis(const char* n) const { return w.input().axis(n); }
};

}  // namespace

TEST(Joystick, DragFollowsTheFingerAndReleaseCentres) {
    World w;
    Sticks s(w);
    w.frame(0.016f);
    EXPECT_FALSE(s.joyRight.activeSelf()) << "the held part starts hidden";

    w.input().touchDown(7, {900, 300});
    w.frame(0.016f);
    EXPECT_TRUE(s.joyRight.activeSelf());
    EXPECT_FLOAT_EQ(s.base2.position().x, 900) << "the base jumps to the finger";
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0);
    EXPECT_FLOAT_EQ(s.axis("Vertical2"), 0);

    // Half a full drag down and to the left.
    w.input().touchMove(7, {900 - 0.3f * kFull, 300 - 0.4f * kFull});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal2"), -0.3f, 1e-5);
    EXPECT_NEAR(s.axis("Vertical2"), -0.4f, 1e-5);
    EXPECT_NEAR(s.drag(), 0.5f * kFull, 1e-3);
    EXPECT_FLOAT_EQ(s.axis("Horizontal"), 0) << "the other joystick is untouched";

    // Far past the rim: the value stops at length 1, the knob goes at least a full drag.
    w.input().touchMove(7, {200, 300});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal2"), -1.f, 1e-6);
    EXPECT_GE(s.drag(), kFull);
    EXPECT_LE(s.drag(), s.jr->travel * kFull + 1e-3f);

    w.input().touchUp(7, {200, 300});
    w.frame(0.016f);
    EXPECT_FALSE(s.joyRight.activeSelf());
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0);
    EXPECT_FLOAT_EQ(s.axis("Vertical2"), 0);
    EXPECT_FLOAT_EQ(s.drag(), 0) << "the knob is back on the base";
    EXPECT_FLOAT_EQ(s.base2.position().x, 1000) << "the base is back at its place";
}

TEST(Joystick, EachJoystickOwnsTheFingerThatStartedOnIt) {
    World w;
    Sticks s(w);
    w.input().touchDown(1, {200, 200});   // left thumb
    w.input().touchDown(2, {1000, 200});  // right thumb
    w.frame(0.016f);
    w.input().touchMove(1, {200 + kFull, 200});
    w.input().touchMove(2, {1000, 200 + 0.5f * kFull});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal"), 1.f, 1e-5);
    EXPECT_NEAR(s.axis("Vertical2"), 0.5f, 1e-5);
    EXPECT_EQ(s.jl->finger(), 1);
    EXPECT_EQ(s.jr->finger(), 2);

    // The right thumb slides over the left area: it still drives only the right joystick,
    // and a new finger landing there does not steal a held joystick.
    w.input().touchMove(2, {300, 200});
    w.input().touchDown(3, {1100, 100});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal2"), -1.f, 1e-5);
    EXPECT_NEAR(s.axis("Horizontal"), 1.f, 1e-5);
    EXPECT_EQ(s.jr->finger(), 2);

    // Letting go of the left thumb leaves the right one held.
    w.input().touchUp(1, {200 + kFull, 200});
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal"), 0);
    EXPECT_TRUE(s.jr->isHeld());
    EXPECT_TRUE(s.joyRight.activeSelf());

    // A finger that starts outside both rectangles drives nothing.
    World w2;
    Sticks s2(w2);
    w2.input().touchDown(9, {-5, 100});
    w2.frame(0.016f);
    w2.input().touchMove(9, {300, 100});
    w2.frame(0.016f);
    EXPECT_FALSE(s2.jl->isHeld());
    EXPECT_FLOAT_EQ(s2.axis("Horizontal"), 0);
}

TEST(Joystick, TapHoldsForAFrameCloseToTheBase) {
    // Down and up between two frames (a quick tap, a script "press"), a tap with a little
    // wobble, and the script's joystick tap: each shows the held part for at least one frame
    // within 15 pixels of the base, then lets go.
    struct Case {
        const char* name;
        void (*act)(World&);
    };
    const Case cases[] = {
        {"down and up at once",
         [](World& w) {
             w.input().touchDown(4, {1000, 300});
             w.input().touchUp(4, {1000, 300});
         }},
        {"scripted tap by object", [](World& w) { w.input().tapJoystick("JoystickRight"); }},
        {"scripted tap by axis", [](World& w) { w.input().tapJoystick("Vertical2"); }},
    };
    for (const Case& c : cases) {
        World w;
        Sticks s(w);
        w.frame(0.016f);
        c.act(w);
        w.frame(0.016f);
        EXPECT_TRUE(s.joyRight.activeSelf()) << c.name;
        EXPECT_LT(s.tapDistance(), 15.f) << c.name;
        EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0) << c.name;
        w.frame(0.016f);
        EXPECT_FALSE(s.joyRight.activeSelf()) << c.name;
        EXPECT_FALSE(s.jl->isHeld()) << c.name;
    }
    // A drag of 15 pixels or more is no tap.
    World w;
    Sticks s(w);
    w.input().touchDown(5, {1000, 300});
    w.frame(0.016f);
    w.input().touchMove(5, {1000, 320});
    w.frame(0.016f);
    EXPECT_TRUE(s.joyRight.activeSelf());
    EXPECT_GE(s.tapDistance(), 15.f);
}

TEST(Joystick, OutsideValuesMoveTheKnobLikeAThumb) {
    World w;
    Sticks s(w);
    w.input().setAxis("Horizontal2", -0.5f);
    w.input().setAxis("Vertical2", 0.25f);
    w.frame(0.016f);
    EXPECT_TRUE(s.joyRight.activeSelf());
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), -0.5f);
    EXPECT_FLOAT_EQ(s.axis("Vertical2"), 0.25f);
    EXPECT_NEAR(s.stick2.position().x - s.base2.position().x, -0.5f * kFull, 1e-3);
    EXPECT_NEAR(s.stick2.position().y - s.base2.position().y, 0.25f * kFull, 1e-3);

    // A finger wins over the outside value while it holds the joystick.
    w.input().touchDown(6, {1100, 300});
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0);
    w.input().touchUp(6, {1100, 300});
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), -0.5f) << "and the outside value is back after it";

    w.input().setAxis("Horizontal2", 0);
    w.input().setAxis("Vertical2", 0);
    w.frame(0.016f);
    EXPECT_FALSE(s.joyRight.activeSelf());
    EXPECT_FLOAT_EQ(s.drag(), 0);

    // A hidden joystick lets go and its axis falls back to the outside value.
    w.input().setAxis("Horizontal", 1);
    w.frame(0.016f);
    EXPECT_TRUE(s.jl->isHeld());
    s.left.setActive(false);
    w.frame(0.016f);
    EXPECT_FALSE(s.jl->isHeld());
    EXPECT_FLOAT_EQ(s.axis("Horizontal"), 1);
}

// A joystick's report holds for its own frame only: once the joystick stops reporting (gone
// out of the hierarchy while dragged, or removed), its axis is the outside value again, not the
// last drag; and the same axis reports afresh in later frames.
TEST(Joystick, AReportLastsOneFrame) {
    World w;
    Sticks s(w);
    w.input().touchDown(7, {900, 300});
    w.input().touchMove(7, {900 - 0.3f * kFull, 300});
    w.frame(0.016f);
    ASSERT_NEAR(s.axis("Horizontal2"), -0.3f, 1e-5);

    s.right.setActive(false);
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0) << "no outside value: centred, not the old drag";

    w.input().setAxis("Horizontal2", 0.75f);
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0.75f);

    s.right.setActive(true);
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 0.75f) << "driven by the outside value";
    w.input().touchDown(8, {900, 300});
    w.input().touchMove(8, {900 + 0.2f * kFull, 300});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal2"), 0.2f, 1e-5) << "a finger's report hides it again";
}

TEST(Joystick, InputScriptDrivesTheJoysticks) {
    HeadlessApp app(AppOptions::inMemory());
    Sticks s(app.world());
    std::string error;
    auto script = parseInputScript("2 axis Horizontal2 1\n3 axis Horizontal2 0\n5 tap JoystickRight\n", error);
    ASSERT_TRUE(error.empty()) << error;
    app.setScript(script);
    app.step(0.016f);
    app.step(0.016f);  // frame 2
    EXPECT_FLOAT_EQ(s.axis("Horizontal2"), 1.f);
    EXPECT_NEAR(s.drag(), kFull, 1e-3);
    app.step(0.016f);  // frame 3
    EXPECT_FALSE(s.joyRight.activeSelf());
    app.step(0.016f);
    app.step(0.016f);  // frame 5
    EXPECT_TRUE(s.joyRight.activeSelf());
    app.step(0.016f);
    EXPECT_FALSE(s.joyRight.activeSelf());

    parseInputScript("1 tap\n", error);
    EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST(Joystick, ARectangleChangedInPlayTakesFingersWhereItNowIs) {
    World w;
    Sticks s(w);
    w.frame(0.016f);
    // The right joystick shrinks to the right-most fifth of the screen.
    auto* rect = s.right.getComponent<UiRect>();
    rect->size = {0.2f * kW, kH};
    rect->anchoredPosition = {-0.2f * kW, 0};
    w.input().touchDown(1, {0.7f * kW, 300});
    w.frame(0.016f);
    EXPECT_FALSE(s.jr->isHeld());
    w.input().touchDown(2, {0.9f * kW, 300});
    w.frame(0.016f);
    EXPECT_TRUE(s.jr->isHeld());
    EXPECT_EQ(s.jr->finger(), 2);
}

TEST(Joystick, BaseAndKnobScaleWithTheScreenHeight) {
    World w;
    Sticks s(w);
    s.jr->referenceHeight = kH;
    w.frame(0.016f);
    Vec3 rest = s.base2.localPosition();
    EXPECT_EQ(s.base2.localScale(), (Vec3{1, 1, 1}));

    // A screen twice as high: the base rests twice as far from the rectangle's corner, both
    // parts are drawn twice as large, and a drag still counts in the screen's full drags.
    float h = 2 * kH;
    w.setScreenSize({2 * kW, h});
    w.frame(0.016f);
    EXPECT_EQ(s.base2.localPosition(), (Vec3{2 * rest.x, 2 * rest.y, rest.z}));
    EXPECT_EQ(s.base2.localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(s.stick2.localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(s.stick2.position(), s.base2.position());
    EXPECT_EQ(s.base1.localScale(), (Vec3{1, 1, 1})) << "a joystick without a reference height keeps its size";

    Vec2 at{0.75f * 2 * kW, 0.5f * h};
    w.input().touchDown(1, at);
    w.frame(0.016f);
    w.input().touchMove(1, at + Vec2{0.5f * h / 2.7f, 0});
    w.frame(0.016f);
    EXPECT_NEAR(s.axis("Horizontal2"), 0.5f, 1e-4f);
    w.input().touchUp(1, at);
    w.frame(0.016f);
    EXPECT_EQ(s.base2.localPosition(), (Vec3{2 * rest.x, 2 * rest.y, rest.z}));

    w.setScreenSize({kW, kH});
    w.frame(0.016f);
    EXPECT_EQ(s.base2.localPosition(), rest);
    EXPECT_EQ(s.stick2.localScale(), (Vec3{1, 1, 1}));
}

// With a smaller ring at rest the stick is a small mark at its rest place: a finger that lands
// gets the full ring and knob where it lands, a scripted value moves the knob within the small
// ring, and a rest measured from the rectangle's right corner keeps its distance from the
// screen's right edge whatever the rectangle's width.
TEST(Joystick, ARingSmallAtRestGrowsUnderTheFingerAndKeepsToItsSide) {
    World w;
    Sticks s(w);
    ObjectRef ring = w.create("Ring2", s.base2), knob = w.create("Knob2", s.stick2);
    s.jr->ring = ring;
    s.jr->drawnKnob = knob;
    s.jr->ringRadius = 100;
    s.jr->knobRadius = 50;
    s.jr->restRingRadius = 40;
    s.jr->restAnchor = {1, 0};
    s.base2.setLocalPosition({-150, 60, 0});
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.base2.position().x, kW - 150) << "measured from the rectangle's right side";
    EXPECT_FLOAT_EQ(s.base2.position().y, 60);
    EXPECT_FLOAT_EQ(s.jr->drawnRingRadius(), 40);
    EXPECT_FLOAT_EQ(ring.lossyScale().x, 0.4f);
    EXPECT_FLOAT_EQ(knob.lossyScale().x, 0.4f);

    const Vec2 at{800, 400};
    w.input().touchDown(1, at);
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.jr->drawnRingRadius(), 100) << "full size under the finger";
    EXPECT_FLOAT_EQ(ring.lossyScale().x, 1);
    EXPECT_FLOAT_EQ(knob.lossyScale().x, 1);
    EXPECT_EQ(Vec2(ring.position().x, ring.position().y), at);
    w.input().touchMove(1, at + Vec2{kFull, 0});
    w.frame(0.016f);
    EXPECT_NEAR(knob.position().x - ring.position().x, 50, 1e-3f) << "the knob on the full ring's rim";
    w.input().touchUp(1, at + Vec2{kFull, 0});
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.jr->drawnRingRadius(), 40) << "small again at rest";
    EXPECT_FLOAT_EQ(ring.position().x, kW - 150);

    w.input().setAxis("Horizontal2", 1);
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.jr->drawnRingRadius(), 40) << "no finger, no growing";
    EXPECT_NEAR(knob.position().x - ring.position().x, 20, 1e-3f) << "the knob on the small ring's rim";
    EXPECT_NEAR(s.axis("Horizontal2"), 1, 1e-6f) << "with the drag's full value";
    w.input().setAxis("Horizontal2", 0);

    // A wider rectangle (a wider screen) keeps the rest as far from its right side.
    auto* rect = s.right.getComponent<UiRect>();
    rect->size.x += 300;
    rect->anchoredPosition.x -= 300;
    w.frame(0.016f);
    EXPECT_FLOAT_EQ(s.base2.position().x, kW - 150);
}
