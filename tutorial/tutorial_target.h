// TutorialTarget: the first tutorial target. A hit knocks it away: it pops and is gone shortly
// after, which is what the first tutorial step waits for.
#pragma once

#include "engine/core/component.h"

class TutorialTarget : public engine::Component {
public:
    float vanishAfter = 0.3f;  // seconds of scaled time between the hit and the removal

    void Hitted(float damage);

    static void describe(engine::Describe<TutorialTarget>& d) {
        d.field("vanishAfter", &TutorialTarget::vanishAfter).message("Hitted", &TutorialTarget::Hitted);
    }

private:
    bool hit_ = false;
};
