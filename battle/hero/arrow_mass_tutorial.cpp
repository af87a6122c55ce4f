#include "battle/hero/arrow_mass_tutorial.h"

ENGINE_COMPONENT(ArrowMassTutorial)

void ArrowMassTutorial::onStart() {
    // Outside the tutorial there is no one to tell.
    engine::ObjectRef steps = world().find("TutorialSteps");
    if (steps) steps.broadcast("ArrowMass");
}
