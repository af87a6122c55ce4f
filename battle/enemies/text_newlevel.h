// The level banner: shows the level's text on itself and its backing text, rides on the main
// camera, slides in from the left, creeps through the middle for two seconds and slides out to
// the right, where it stops.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/world.h"

class text_newlevel : public engine::Component {
public:
    float a = 0;      // start x in the camera's frame
    float b = 0;      // stop x: no more movement once the local x is at or beyond it
    float speed = 0;  // slide speed outside the pause, units per second

    static constexpr float kStartX = -15.f;
    static constexpr float kStopX = 15.f;
    static constexpr float kPauseX = -1.f;      // where the pause begins
    static constexpr float kPauseTime = 2.f;    // seconds
    static constexpr float kCreepSpeed = 0.5f;  // units per second during the pause

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void SetText(const std::string& text);
    // Puts the banner back at its start so that it slides in again.
    void Refresh();

    static void describe(engine::Describe<text_newlevel>& d) {
        d.field("a", &text_newlevel::a)
            .field("b", &text_newlevel::b)
            .field("speed", &text_newlevel::speed)
            .message("SetText", &text_newlevel::SetText);
    }

private:
    void Move(float dt);

    int32_t trig = 0;
    float paus = 0;
    engine::ObjectRef textBack;
};
