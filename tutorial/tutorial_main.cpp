/*
 * Runs a tutorial as a numbered sequence of steps. onStart arms step 1; each onUpdate first holds
 * the hero at the left wall, then tests the steps in rising order, so a step entered in one block
 * is already tested by the next in the same call. Steps 3 and 4 share one clock that ArrowMass
 * shortens.
 */
#include "tutorial/tutorial_main.h"

#include "battle/hero/controllers.h"
#include "engine/core/world.h"
#include "scene/scene_names.h"
#include "scene/signals.h"

ENGINE_COMPONENT(TutorialMain)

namespace {
// A step clock set to this waits for "ArrowMass" to give it a short count.
constexpr float kWaiting = -99999.f;
constexpr float kLeftWall = 15.f;
constexpr int32_t kHireGold = 100;
}  // namespace

void TutorialMain::setMetrica(float code) {
    signals::setCode(world().find("AppMetrica"), code);
}

void TutorialMain::show(int i, bool visible) {
    // at throws when clouds is too short; the steps use indices 0 to 7.
    clouds.at(size_t(i)).setActive(visible);
}

void TutorialMain::heroControls(bool stopMove, bool stopAttack) {
    engine::ObjectRef hero = world().find("Hero");
    auto* c = hero.getComponent<Controllers>();
    if (!c) throw engine::MissingObject("\"Hero\" has no Controllers");
    c->stopMove = stopMove;
    c->stopAttack = stopAttack;
}

void TutorialMain::otherHires(bool available) {
    for (engine::ObjectRef b : otherHires_)
        if (b) b.setActive(available);
}

void TutorialMain::onStart() {
    setMetrica(1);
    timer = kWaiting;
    step = 1;
    startedPos = world().find("Hero").position();
    for (int i = 1; i <= 6; ++i) show(i, false);
    for (const char* name : {"b_guard", "b_cannon"})
        if (engine::ObjectRef b = world().find(name)) otherHires_.push_back(b);
}

void TutorialMain::ArrowMass() {
    // The clock counts up to zero, so -3 leaves three seconds; a repeated message in the same step
    // restarts the count.
    if (step == 3) timer = -3;
    if (step == 4) timer = -5;
}

void TutorialMain::onUpdate(float dt) {
    engine::ObjectRef hero = world().find("Hero");
    if (hero.position().x < kLeftWall) signals::setWorldX(hero, kLeftWall);

    // An empty list or a first key that no longer refers to an object ends the step.
    if (step == 1 && (keys.empty() || !keys[0])) {
        setMetrica(2);
        show(0, false);
        show(1, true);
        step = 2;
        show(7, false);
        auto* c = hero.getComponent<Controllers>();
        if (!c) throw engine::MissingObject("\"Hero\" has no Controllers");
        c->stopMove = false;
    }
    if (step == 2) {
        engine::Vec3 p = hero.position();
        // Both flags stay set, so the two conditions may be met in different frames.
        if (p.y > 1) jumped = 1;
        if ((p - startedPos).length() >= 0.00001f) moved = 1;
        if (moved == 1 && jumped == 1) {
            setMetrica(3);
            signals::setWorldX(object(), 200);
            show(1, false);
            show(2, true);
            step = 3;
            show(5, true);
            heroControls(true, true);
        }
    }
    if (step == 3) {
        timer += dt;
        if (timer > 0) {
            setMetrica(4);
            show(2, false);
            show(3, true);
            step = 4;
            // Must be reset here: the clock is above zero, and the step 4 block below would
            // otherwise finish in this same call.
            timer = kWaiting;
            signals::setWorldX(object(), 100);
            world().find("_GameSystem").broadcast("ReceiveGold", engine::MessageArg(kHireGold));
            show(5, false);
            show(6, true);
            otherHires(false);
        }
    }
    if (step == 4) {
        timer += dt;
        if (timer > 0) {
            show(3, false);
            show(4, true);
            // Ten seconds until step 5 loads the menu.
            timer = -10;
            step = 5;
            heroControls(false, false);
            show(6, false);
            otherHires(true);
        }
    }
    if (step == 5) {
        timer += dt;
        if (timer > 0) {
            setMetrica(5);
            world().loadScene(kSceneMainMenu);
        }
    }
}
