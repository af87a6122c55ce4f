// A text in one of two languages: Russian for a Russian device, the other text everywhere else.
#pragma once

#include <string>

#include "engine/core/component.h"

class Translate : public engine::Component {
public:
    std::string Rus;
    std::string Eng;

    void onStart() override;

    static void describe(engine::Describe<Translate>& d) {
        d.field("Rus", &Translate::Rus).field("Eng", &Translate::Eng);
    }
};
