// Puts a text into a drawing order, 10 unless set otherwise.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

class OnTextLayer : public engine::Component {
public:
    int32_t SortingOrder = 0;  // 0 means 10

    void onStart() override;

    static void describe(engine::Describe<OnTextLayer>& d) { d.field("SortingOrder", &OnTextLayer::SortingOrder); }
};
