// TutorialMain: on "TutorialSteps", the five-step first battle. Each step shows its hints and
// waits: the first target shot away, the hero moved and jumped, the arrow rain used, a hunter
// hired, then ten seconds of free play before the menu. The hero never walks left of x = 15.
// While it asks for the hunter, the other hires are put away: the step's gold is exactly the
// cannon's price, and a cannon would spend it and leave the step without a way to end.
#pragma once

#include <vector>

#include "engine/core/component.h"

class TutorialMain : public engine::Component {
public:
    std::vector<engine::ObjectRef> clouds;
    std::vector<engine::ObjectRef> keys;

    void onStart() override;
    void onUpdate(float dt) override;
    void ArrowMass();

    int32_t currentStep() const { return step; }
    float stepTimer() const { return timer; }

    static void describe(engine::Describe<TutorialMain>& d) {
        d.field("clouds", &TutorialMain::clouds)
            .field("keys", &TutorialMain::keys)
            .message("ArrowMass", &TutorialMain::ArrowMass);
    }

private:
    void setMetrica(float code);
    void show(int i, bool visible);
    void heroControls(bool stopMove, bool stopAttack);
    void otherHires(bool available);

    int32_t step = 0;
    int32_t jumped = 0;
    int32_t moved = 0;
    float timer = 0;
    engine::Vec3 startedPos;
    std::vector<engine::ObjectRef> otherHires_;  // "b_guard" and "b_cannon", when the scene has them
};
