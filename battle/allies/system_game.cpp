/*
 * Keeps the battle gold and the front-most enemy, and carries out the in-battle buttons by the
 * name of the pressed object. Gold earned and gold spent both pass through ReceiveGold, which
 * updates the tally, the balance and the label together. Enemies report themselves through
 * CheckFirst, and the allies read the result from FirstGo when they aim.
 */
#include "battle/allies/system_game.h"

#include <limits>
#include <string>

#include "battle/allies/button_click_effect.h"
#include "battle/battle_tally.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/gold.h"
#include "scene/scene_names.h"
#include "scene/signals.h"

using namespace engine;

ENGINE_COMPONENT(SystemGame)

namespace {
constexpr int32_t kStartGold = 150;
constexpr int32_t kStartBonus = 100;  // after the start-coins video
constexpr int32_t kHunterPrice = 100, kGuardPrice = 150, kCannonPrice = 250;
constexpr float kPausedX = 100.f;
}  // namespace

// Uses the same constants as ButtonPress, so the price a button shows is the price that is
// charged. A new ally needs a branch in both.
int32_t SystemGame::hirePrice(std::string_view button) {
    if (button == "b_hunter") return kHunterPrice;
    if (button == "b_guard") return kGuardPrice;
    if (button == "b_cannon") return kCannonPrice;
    return 0;
}

// Needs an object "t_gold" with a Text in the scene. Call it after each change of gold, since
// nothing here refreshes the label by itself.
void SystemGame::showGold() {
    world().find("t_gold").getComponent<Text>()->text = std::to_string(gold);
}

void SystemGame::onStart() {
    gold = kStartGold;
    // With the bonus the battle opens with 150 + 100 = 250 gold.
    if (world().store().get("watch100") == 1) gold += kStartBonus;
    world().store().set("revive", 1);
    showGold();
}

// A negative amount is a payment: -100 lowers the balance and is counted as spent.
void SystemGame::ReceiveGold(int32_t amount) {
    tally::countGold(world(), amount);
    gold = addGoldSaturated(gold, amount);
    showGold();
}

void SystemGame::CheckFirst(ObjectRef enemy) {
    // A missing or "dead" holder gives way to whatever is reported, even to none.
    if (!FirstGo || FirstGo.name() == "dead") FirstGo = enemy;
    // Front-most means the largest x. With the holder at 12, a report from 15 takes over, while
    // one from 12 changes nothing.
    if (enemy && FirstGo && enemy.position().x > FirstGo.position().x) FirstGo = enemy;
}

void SystemGame::ButtonPress(ObjectRef button) {
    World& w = world();
    if (AudioSource* click = object().getComponent<AudioSource>()) click->play();
    button.addComponent<ButtonClickEffect>();

    const std::string& name = button.name();
    if (name == "b_ability") {
        w.find("Ability").broadcast("StartAbility");
    } else if (name == "b_pause") {
        signals::setLocalX(w.find("GUI_Buttons"), kPausedX);
        // b_play undoes both steps, the shifted buttons and the stopped time.
        w.setTimeScale(0.f);
    } else if (name == "b_play") {
        signals::setLocalX(w.find("GUI_Buttons"), 0.f);
        w.setTimeScale(1.f);
    } else if (name == "b_menu") {
        w.loadScene(kSceneMainMenu);
    } else if (name == "b_hunter") {
        // Too little gold leaves the press without a hire; the click sound and the button effect
        // have already run.
        if (gold >= kHunterPrice) {
            ReceiveGold(-kHunterPrice);
            tally::countHired(w, tally::Shooter::Hunter, kHunterPrice);
            w.instantiate(hunter, {41, 0, 0}, hunter.rotation());
        }
    } else if (name == "b_guard") {
        if (gold >= kGuardPrice) {
            ReceiveGold(-kGuardPrice);
            tally::countHired(w, tally::Shooter::Guard, kGuardPrice);
            // The drawn x spreads several guards over the tower instead of stacking them on one
            // spot.
            w.instantiate(guard, {w.random().range(38.1f, 45.1f), 13, 0}, guard.rotation());
        }
    } else if (name == "b_cannon") {
        if (gold >= kCannonPrice) {
            ReceiveGold(-kCannonPrice);
            tally::countHired(w, tally::Shooter::Cannon, kCannonPrice);
            w.instantiate(cannon, {w.random().range(34.1f, 39.1f), 11, 0}, cannon.rotation());
        }
    } else if (name == "b_camera") {
        w.mainCamera().broadcast("SetZoom");
    } else if (name == "b_revive") {
        w.find("ADS").send("RewardShow");
    }
}
