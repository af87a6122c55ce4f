// Marks a template (the tutorial's volley, a hired ally) whose copies tell the tutorial that
// they appeared.
#pragma once

#include "engine/core/world.h"

class ArrowMassTutorial : public engine::Component {
public:
    void onStart() override;
};
