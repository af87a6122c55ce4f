// The burst of a cannonball: an effect and a sound.
#pragma once

#include "engine/core/world.h"

class OnCannonBoom : public engine::Component {
public:
    engine::ObjectRef boomEffect;  // effect template copied at the burst

    void DoBoom();

    static void describe(engine::Describe<OnCannonBoom>& d) {
        d.field("boomEffect", &OnCannonBoom::boomEffect).message("DoBoom", &OnCannonBoom::DoBoom);
    }
};
