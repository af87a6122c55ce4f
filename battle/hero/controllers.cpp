/*
 * Drives the hero from the two joysticks, one frame step at a time. Item levels are read at
 * creation; the start step then sizes the joysticks and sets LerpHeight, which aiming divides by,
 * so it has to run before the first shot. Each frame looks for a button tap first, then handles
 * walking, jumping, aiming and the reload bar, with xImp carrying both drive and facing between
 * them. The horizontal move and the bounds come last.
 */
#include "battle/hero/controllers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/battle_tally.h"
#include "battle/hero/button_tap.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/controls/joystick.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/signals.h"

using namespace engine;

ENGINE_COMPONENT(Controllers)

namespace {

// Full-shot damage by stored bow level and reload time by stored arrow level, levels 0..10
// (level 0 counts as level 1).
constexpr float kBowDamage[11] = {30, 30, 34, 38, 42, 46, 50, 55, 60, 65, 72};
constexpr float kArrowReload[11] = {1.f, 1.f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.68f, 0.6f, 0.5f, 0.4f};

// A tap that stays this close to the base is a jump, in points (device pixels / pixel ratio),
// so that the window is the same size to the finger on every screen. The right joystick
// reports no aim within it, so a tap that jumps never also shoots.
constexpr float kJumpArmPoints = 15.f;
constexpr float kJumpImpulse = 12.f;
constexpr float kRightBound = 38.f;
constexpr float kLeftBound = -140.f;
constexpr float kParked = signals::kParkedMarkerY;

}  // namespace

// A level outside 0..10 leaves the present value alone. Bow 5 with arrow 5 gives 46 damage and a
// 0.8 s reload.
void Controllers::SetItems() {
    Store& store = world().store();
    int32_t bow = store.get("bow");
    int32_t arrow = store.get("arrow");
    if (bow >= 0 && bow <= 10) dmg = kBowDamage[bow];
    if (arrow >= 0 && arrow <= 10) AtkSpeed = kArrowReload[arrow];
}

void Controllers::onCreate() {
    SetItems();
}

void Controllers::onStart() {
    // A hero placed from its own file cannot point at the joysticks: it then takes the right
    // joystick's held part and its base. The joystick keeps quiet within the jump's window.
    if (ObjectRef stickObj = world().find("JoystickRight")) {
        if (auto* joy = stickObj.getComponent<Joystick>()) {
            if (!joyRight) joyRight = joy->held;
            if (!joyRight2) joyRight2 = joy->base;
            joy->deadZone = kJumpArmPoints;
        }
    }
    // Out of the hierarchy the name neither follows the hero nor goes with it, so onUpdate moves
    // it and onTrigger removes it.
    HeroName.setParent(ObjectRef{}, true);
    Vec2 screen = world().screenSize();
    if (UiRect* left = world().find("JoystickLeft").getComponent<UiRect>()) {
        left->size = {0.4f * screen.x, screen.y};
        left->layout();
    }
    if (UiRect* right = world().find("JoystickRight").getComponent<UiRect>()) {
        right->size = {0.6f * screen.x, screen.y};
        right->anchoredPosition = {-0.6f * screen.x, right->anchoredPosition.y};
        right->layout();
    }
    // The drag that counts as a full draw: 400 on a screen 1080 high.
    LerpHeight = screen.y / 2.7f;
}

ObjectRef Controllers::marker(int i) {
    ObjectRef& m = markers_[i - 1];
    if (!m) m = world().find("Arrow" + std::to_string(i));
    return m;
}

// Parks all ten, then brings to local y 0 those whose distance lies below rng: with LerpHeight 400
// the step is 40, and an rng of 200 picks markers 1 to 4, since 5 x 40 is not less.
void Controllers::ArrowSet(float rng) {
    ArrowBack();
    float step = LerpHeight / 10.f;
    for (int i = 1; i <= 10; ++i) {
        if (float(i) * step < rng) signals::setLocalY(marker(i), 0.f);
    }
}

void Controllers::ArrowBack() {
    for (int i = 1; i <= 10; ++i) signals::setLocalY(marker(i), kParked);
}

void Controllers::onUpdate(float dt) {
    ObjectRef self = object();
    Vec3 pos = self.position();
    HeroName.setPosition(pos + Vec3{-2, 7, 0});

    timerAtkSpd += dt;

    Input& input = world().input();
    if (input.pointerPressed()) {
        if (ObjectRef button = buttonTap::hitButton(world(), input.pointerPosition())) {
            world().find("_GameSystem").broadcast("ButtonPress", button);
            buttonPressed = true;
        }
    }

    // A button tap costs the hero this one frame of input, so it neither jumps nor shoots; xImp
    // keeps its value and the move below still runs.
    if (buttonPressed) {
        buttonPressed = false;
    } else {
        Animator* anim = character.getComponent<Animator>();
        float h = input.axis("Horizontal");
        if (h != 0.f) {
            xImp = h;
            signals::setLocalScaleX(head, 1.f);
            if (anim) anim->setBool("Run", true);
        } else {
            if (anim) anim->setBool("Run", false);
            // Loses a tenth per frame, whatever dt is (1, 0.9, 0.81), and keeps its sign, so the
            // hero coasts on and goes on facing the same way.
            xImp = xImp * 0.9f;
        }

        RigidBody* body = self.getComponent<RigidBody>();
        if (joyRight.activeInHierarchy() && !stopMove) {
            jumpedgo = false;
            float window = kJumpArmPoints * world().pixelRatio();
            // Judged afresh each frame while the stick is held, so dragging out of the window
            // disarms the jump. At pixel ratio 3 the window is 45 pixels.
            if (distance(joyRight.position(), joyRight2.position()) < window && !jumped) jumpedgo = true;
        } else if (jumpedgo) {
            jumpedgo = false;
            signals::setWorldY(self, 0.1f);
            if (body) {
                body->velocity = {};
                body->useGravity = true;
                body->addImpulse(self.up() * kJumpImpulse);
            }
            jumped = true;
        }

        // The ground is simply world height 0 here; gravity then stays off until the next jump.
        if (self.position().y < 0.f) {
            jumped = false;
            signals::setWorldY(self, 0.f);
            if (body) {
                body->useGravity = false;
                body->velocity = {};
            }
        }

        signals::setLocalScaleX(character, xImp >= 0.f ? 1.f : -1.f);

        ax2 = 0;
        if (!stopAttack) {
            if (input.axis("Horizontal2") != 0.f) ax2 = 1;
            if (input.axis("Vertical2") != 0.f) ax2 = 1;
            if (ax2 == 1) aimAndShoot();
        }

        if (timerAtkSpd <= AtkSpeed) {
            signals::setLocalY(Indicator.parent(), 0.f);
            signals::setLocalScaleX(Indicator, (1.f / AtkSpeed) * timerAtkSpd);
        } else {
            signals::setLocalY(Indicator.parent(), kParked);
        }
    }

    if (!stopMove) self.translateSelf({xImp * Speed * dt, 0, 0});

    Vec3 p = self.position();
    if (p.x > kRightBound) signals::setWorldX(self, kRightBound);
    // Walking out at the left end brings the hero back at the right-hand bound.
    if (self.position().x < kLeftBound) signals::setWorldX(self, kRightBound);
}

void Controllers::aimAndShoot() {
    if (timerAtkSpd > AtkSpeed) {
        cur_ar = world().instantiate(w_arrow, hands.position(), hands.rotation());
        // Attached so that it goes along when hands is drawn back below.
        cur_ar.setParent(hands, true);
        signals::setLocalScaleX(cur_ar, 1.f);
    }

    signals::setLocalScaleX(head, 1.f);
    signals::setLocalY(RayArrow, 0.f);

    ObjectRef base = world().find("JoystickBase2");
    ObjectRef stick = world().find("Stick2");
    Vec3 basePos = base.position();
    Vec3 stickPos = stick.position();
    float rng = distance(basePos, stickPos);
    ArrowSet(rng);

    // The shot goes opposite to the drag. Facing left, the vector is turned round and the power
    // negated later: a drag right and down gives -45 degrees and a push along minus right, so up
    // and to the left.
    Vec3 dir = xImp >= 0.f ? basePos - stickPos : stickPos - basePos;
    float angle = angleBetween(dir, base.right());
    float s = dir.y < 0.f ? -1.f : 1.f;

    signals::setLocalScaleX(head, 1.f);
    signals::setLocalScaleY(head, angle > 90.f ? -1.f : 1.f);

    Vec3 he = hand.eulerAngles();
    hand.setEulerAngles({he.x, he.y, s * angle});
    float handZ = hand.eulerAngles().z;
    Vec3 hd = head.eulerAngles();
    head.setEulerAngles({hd.x, hd.y, handZ});

    float d = std::min(rng, LerpHeight);
    Vec3 hl = hands.localPosition();
    hands.setLocalPosition({(-0.3f / LerpHeight) * d, hl.y, hl.z});
    // LerpHeight cancels out, leaving 21 x d / LerpHeight: power runs from 0 to 21 on any screen.
    // A draw of 200 out of 400 gives 10.5 and, with dmg 30, damage 15.
    cur_power = d * (0.21f / (LerpHeight / 100.f));

    if (cur_ar) {
        if (AudioSource* sound = world().find("arrow_fly").getComponent<AudioSource>()) sound->play();
        cur_ar.setParent(ObjectRef{}, true);
        if (xImp < 0.f) cur_power = -cur_power;
        RigidBody* body = cur_ar.getComponent<RigidBody>();
        if (body) body->useGravity = true;
        // The component has to be there before the broadcast, or SetDmg would not reach it.
        if (ComponentRegistry::instance().find("Arrow")) cur_ar.addComponent("Arrow");
        cur_ar.broadcast("SetDmg", std::fabs((dmg / 21.f) * cur_power));
        if (body) body->addImpulse(cur_ar.right() * cur_power);
        tally::countShot(world(), cur_ar, tally::Shooter::Hero);
        cur_ar = ObjectRef{};
        timerAtkSpd = 0.f;
    }

    ArrowBack();
}

void Controllers::onTrigger(Collider& other) {
    // An enemy touches with several hit boxes at once, and this component hears the contacts of
    // the whole step before its removal takes effect: the hero dies once.
    if (other.object().tag() != "Enemy" || godMode || removing()) return;
    if (Animator* anim = character.getComponent<Animator>()) anim->setTrigger("death");
    if (ComponentRegistry::instance().find("ScaleDown")) object().addComponent("ScaleDown");
    // Control ends here, while the object stays a second longer for the fall.
    removeSelf();
    HeroName.remove();
    object().remove(1.f);
}
