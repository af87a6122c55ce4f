// A notice that the game brings into view by moving it (as the revive brings "SECOND CHANCE!"
// to local x 0) and that goes again by itself: after `seconds` of play it fades out over
// `fadeSeconds` and is parked back at local x `parkedX`, ready to be brought in again.
#pragma once

#include "engine/core/component.h"

class TimedNotice : public engine::Component {
public:
    float seconds = 2.5f;      // scaled seconds in full view
    float fadeSeconds = 0.5f;  // scaled seconds of fading out
    float parkedX = 990.f;     // the local x it waits at, out of view

    void onStart() override;
    void onUpdate(float dt) override;
    bool shown() const;

    static void describe(engine::Describe<TimedNotice>& d) {
        d.field("seconds", &TimedNotice::seconds)
            .field("fadeSeconds", &TimedNotice::fadeSeconds)
            .field("parkedX", &TimedNotice::parkedX);
    }

private:
    void setAlpha(float share);
    float shownFor_ = 0.f;
    float alpha_ = 1.f;  // the text's opacity as the scene sets it
};
