// The pixels an object covers in the drawn frame, for checks of what a player sees: the frame is
// built through the render preparation with the game's atlas and font.
#pragma once

#include "engine/core/world.h"

namespace drawn {

// A box on the screen, in pixels from the bottom-left corner; empty when nothing is drawn.
struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool empty() const { return x0 > x1; }
    bool inside(float w, float h) const { return !empty() && x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
    bool overlaps(const Box& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

// What the subject's sprites and texts cover (its whole tree), seen through the main camera or
// on its screen layer: everything else is put away while the frame is built.
Box drawnBox(engine::World& w, engine::ObjectRef subject);

}  // namespace drawn
