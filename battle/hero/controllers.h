// The hero: walking, jumping, aiming and continuous shooting from the two on-screen joysticks,
// the reload bar, taps on in-battle buttons, and death on enemy contact.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

// The scene has to supply the object references; only joyRight and joyRight2 are filled in at the
// start when empty.
class Controllers : public engine::Component {
public:
    float dmg = 30.f;      // damage of a full-power shot
    float AtkSpeed = 1.f;  // reload time in seconds
    // The part stretched in x from 0 to 1 during a reload; its parent is what gets shown and
    // parked.
    engine::ObjectRef Indicator;
    engine::ObjectRef character;
    engine::ObjectRef HeroName;
    engine::ObjectRef RayArrow;
    engine::ObjectRef hand;
    engine::ObjectRef hands;
    engine::ObjectRef head;
    engine::ObjectRef w_arrow;
    engine::ObjectRef joyRight;
    engine::ObjectRef joyRight2;
    float Speed = 10.f;
    // Stops the walk and keeps a jump from being armed, while facing and the run animation still
    // follow the stick.
    bool stopMove = false;
    // Skips aiming and shooting; the reload goes on counting.
    bool stopAttack = false;
    bool godMode = false;

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void onTrigger(engine::Collider& other) override;

    void SetItems();
    void ArrowSet(float rng);
    void ArrowBack();

    // Read-outs for tests and tools.
    float currentPower() const { return cur_power; }
    float lerpHeight() const { return LerpHeight; }
    float drive() const { return xImp; }
    bool inAir() const { return jumped; }
    bool jumpArmed() const { return jumpedgo; }

    static void describe(engine::Describe<Controllers>& d) {
        d.field("dmg", &Controllers::dmg)
            .field("AtkSpeed", &Controllers::AtkSpeed)
            .field("Indicator", &Controllers::Indicator)
            .field("character", &Controllers::character)
            .field("HeroName", &Controllers::HeroName)
            .field("RayArrow", &Controllers::RayArrow)
            .field("hand", &Controllers::hand)
            .field("hands", &Controllers::hands)
            .field("head", &Controllers::head)
            .field("w_arrow", &Controllers::w_arrow)
            .field("joyRight", &Controllers::joyRight)
            .field("joyRight2", &Controllers::joyRight2)
            .field("Speed", &Controllers::Speed)
            .field("stopMove", &Controllers::stopMove)
            .field("stopAttack", &Controllers::stopAttack)
            .field("godMode", &Controllers::godMode)
            .message("SetItems", &Controllers::SetItems)
            .message("ArrowBack", &Controllers::ArrowBack);
    }

private:
    void aimAndShoot();
    engine::ObjectRef marker(int i);

    engine::ObjectRef cur_ar;
    // At most 21 in size, and negative for a shot to the left.
    float cur_power = 0.f;
    // Last horizontal input, fading after release; its sign is the facing, with 0 counting as
    // right.
    float xImp = 0.f;
    // Starts at 0, so the first shot too waits for a full reload.
    float timerAtkSpd = 0.f;
    int32_t ax2 = 0;
    // Set at take-off and cleared on landing; a second jump cannot be armed in between.
    bool jumped = false;
    bool jumpedgo = false;
    bool buttonPressed = false;
    float LerpHeight = 0.f;
    engine::ObjectRef markers_[10];  // "Arrow1" .. "Arrow10", looked up when first needed
};
