// The hired hunter: an archer on foot that wanders the field, jumps now and then, keeps a
// distance band to the right of the front-most enemy and shoots arrows at it.
#pragma once

#include <cstdint>

#include "battle/first_component.h"
#include "engine/core/world.h"

class SystemGame;
namespace engine {
class Animator;
class RigidBody;
}  // namespace engine

class BotFriend : public engine::Component {
public:
    engine::ObjectRef HeroName;   // floating name label, detached and kept above the hunter
    engine::ObjectRef character;  // animated figure with the bool "Run"
    float Speed = 0;              // walking speed, units per second
    float dmg = 0;                // damage of a shot at full power
    float AtkSpeed = 0;           // seconds the shot timer must exceed before a shot
    engine::ObjectRef w_arrow;    // arrow template (with a rigid body) copied for each shot

    // Distance band to the right of the target, in scene units.
    static constexpr float kMinDistance = 10.f;
    static constexpr float kMaxDistance = 65.f;

    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;

    int32_t moveDirection() const { return Move; }
    bool isJumping() const { return jumped; }

    static void describe(engine::Describe<BotFriend>& d) {
        d.field("HeroName", &BotFriend::HeroName)
            .field("character", &BotFriend::character)
            .field("Speed", &BotFriend::Speed)
            .field("dmg", &BotFriend::dmg)
            .field("AtkSpeed", &BotFriend::AtkSpeed)
            .field("w_arrow", &BotFriend::w_arrow);
    }

private:
    void shoot(float ex);

    engine::ObjectRef systemgame;
    engine::ObjectRef enemy;
    float timerMove = 0;
    float timerMoveDist = 0;
    int32_t Move = 0;
    float timerJump = 0;
    bool jumped = false;
    float timerAtk = 0;
    FirstComponent<SystemGame> hub_;
    FirstComponent<engine::RigidBody> body_;
    FirstComponent<engine::Animator> anim_;
};
