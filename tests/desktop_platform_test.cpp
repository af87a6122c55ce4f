// The desktop platform's input events and sound output (built where SDL2 is found).
#include <gtest/gtest.h>

#if defined(ARROWSTAND_HAS_DESKTOP)

#include <cstdlib>
#include <set>

#include "engine/platform/desktop/desktop_input.h"
#include "engine/platform/openal/openal_audio.h"

using namespace engine;

namespace {

// A window of 640x360 drawn at twice the density.
const Vec2 kWindow{640, 360}, kDrawable{1280, 720};

// Everything not set here stays zero, and a zero id in which stands for an ordinary mouse rather
// than SDL_TOUCH_MOUSEID. x and y are window units counted from the top left, as SDL reports them.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Only the keycode is filled in; the repeat count and modifiers stay zero, so the event reads as a
// first press.
SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

}  // namespace

TEST(DesktopInput, MouseIsThePointerInPixelsFromTheBottomLeft) {
    Input in;
    DesktopInput d(in);
    d.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 60), kWindow, kDrawable);
    in.latch();
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_FLOAT_EQ(in.pointerPosition().x, 200);
    // The window's 60 units from the top are 120 drawable pixels, which leaves 600 from the
    // bottom.
    EXPECT_FLOAT_EQ(in.pointerPosition().y, 720 - 120);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 300;
    move.motion.y = 60;
    d.handle(move, kWindow, kDrawable);
    in.latch();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_FLOAT_EQ(in.touches()[0].position.x, 600);
    // A press counts for one latched frame; moving with the button held is not a new press.
    EXPECT_FALSE(in.pointerPressed());
    d.handle(mouseButton(SDL_MOUSEBUTTONUP, 300, 60), kWindow, kDrawable);
    in.latch();
    // The released touch stays in the list for this frame, marked as ended, so that a reader can
    // see it finish.
    EXPECT_TRUE(in.touches()[0].ended);

    // Touches also come as mouse events; they count once, as touches.
    d.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID), kWindow, kDrawable);
    in.latch();
    EXPECT_FALSE(in.pointerPressed());
}

TEST(DesktopInput, FingersKeepDistinctIds) {
    Input in;
    DesktopInput d(in);
    std::set<int64_t> ids;
    // Both devices use finger ids 0 and 1, so ids taken from fingerId alone would give two
    // distinct values instead of four.
    for (SDL_TouchID dev : {1, 2})
        for (SDL_FingerID f : {0, 1}) {
            SDL_Event e{};
            e.type = SDL_FINGERDOWN;
            e.tfinger.touchId = dev;
            e.tfinger.fingerId = f;
            e.tfinger.x = 0.25f;
            e.tfinger.y = 0.75f;
            d.handle(e, kWindow, kDrawable);
        }
    in.latch();
    ASSERT_EQ(in.touches().size(), 4u);
    for (const Touch& t : in.touches()) {
        ids.insert(t.id);
        EXPECT_NE(t.id, DesktopInput::kMouseId);
        // SDL gives finger positions as fractions of the window, so x is 0.25 * 1280 = 320 and y
        // is 720 - 0.75 * 720 = 180.
        EXPECT_FLOAT_EQ(t.position.x, 320);
        EXPECT_FLOAT_EQ(t.position.y, 180);
    }
    EXPECT_EQ(ids.size(), 4u);
}

TEST(DesktopInput, KeysWalkJumpAndLetGoWhenTheWindowLosesFocus) {
    Input in;
    DesktopInput d(in);
    auto frame = [&] {
        d.endEvents();
        in.latch();
    };
    d.handle(key(SDL_KEYDOWN, SDLK_a), kWindow, kDrawable);
    frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1);
    EXPECT_TRUE(in.keyPressed(Key::A));
    d.handle(key(SDL_KEYUP, SDLK_a), kWindow, kDrawable);
    // A goes up and Right goes down within one frame, so the axis must turn from -1 straight to 1.
    d.handle(key(SDL_KEYDOWN, SDLK_RIGHT), kWindow, kDrawable);
    frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
    d.handle(key(SDL_KEYDOWN, SDLK_SPACE), kWindow, kDrawable);
    frame();
    // The jump arrives as a tap on the stick named "Horizontal2", while Right is still held for
    // walking.
    ASSERT_EQ(in.joystickTaps().size(), 1u);
    EXPECT_EQ(in.joystickTaps()[0], "Horizontal2");

    d.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), kWindow, kDrawable);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Right and the mouse button are both still down, and no release event follows. Losing focus
    // alone must centre the axis, let go of the key and end the touch.
    d.handle(focus, kWindow, kDrawable);
    frame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_FALSE(in.keyHeld(Key::Right));
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_TRUE(in.touches()[0].ended);
}

TEST(OpenAlAudio, WithoutAnOutputTheNullDeviceTakesOver) {
    setenv("ARROWSTAND_NO_AUDIO", "1", 1);
    std::string note;
    auto dev = makeOpenAlAudio(AssetPaths::standard(), &note);
    // Unset before the first assertion that can leave the test, so a failure here cannot silence
    // the tests that run after it.
    unsetenv("ARROWSTAND_NO_AUDIO");
    ASSERT_TRUE(dev);
    EXPECT_FALSE(dev->hasOutput());
    EXPECT_NE(note.find("ARROWSTAND_NO_AUDIO"), std::string::npos);
    uint32_t v = dev->play(0, "click", 1, 1, false);
    EXPECT_NE(v, 0u);
    // Voice 0 asks for a new voice, while an id handed out earlier is reused. The null device
    // keeps to this too, so callers need no special case for silence.
    EXPECT_EQ(dev->play(v, "click", 1, 1, false), v);
}

TEST(OpenAlAudio, OpenAlPlaysRestartsStopsAndSurvivesMissingClips) {
    // OpenAL's own silent output stands in for a sound card.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string note;
    auto dev = makeOpenAlAudio(AssetPaths::standard(), &note);
    if (!dev->hasOutput()) GTEST_SKIP() << "no OpenAL output: " << note;
    uint32_t v = dev->play(0, "explosion", 1, 1, false);
    // Without the clip no voice would play, and the checks below would fail for a reason that has
    // nothing to do with the device.
    if (!dev->playing(v)) GTEST_SKIP() << "the explosion clip is not built";
    EXPECT_EQ(dev->play(v, "explosion", 0.5f, 1.5f, false), v) << "playing again restarts the same voice";
    EXPECT_TRUE(dev->playing(v));
    dev->setPitch(v, 0);  // no pitch OpenAL refuses
    // A negative gain is outside OpenAL's range as well; after both calls the voice must still
    // obey stop().
    dev->setVolume(v, -1);
    dev->stop(v);
    EXPECT_FALSE(dev->playing(v));

    uint32_t missing = dev->play(0, "no_such_sound", 1, 1, false);
    EXPECT_FALSE(dev->playing(missing));
    EXPECT_FALSE(dev->playing(dev->play(0, "../sounds/explosion", 1, 1, false))) << "clip names are not paths";

    // More sounds at once than the output has sources: the newest play, nothing fails.
    std::vector<uint32_t> voices;
    for (int i = 0; i < 100; ++i) voices.push_back(dev->play(0, "explosion", 1, 1, false));
    EXPECT_TRUE(dev->playing(voices.back()));
    // The oldest voice has given way, and its id must read as not playing even if a later sound
    // now uses its source.
    EXPECT_FALSE(dev->playing(voices.front()));
}

#endif
