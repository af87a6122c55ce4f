/*
 * Polls the pointer and turns a press on a tagged collider into a ButtonClickEffectMenu, which
 * sends ButtonAction back here, with the pressed object, once it has grown back. ButtonAction then
 * chooses by the object's name: load the battle, slide this root to a panel, or ask for a video. A
 * video's reward comes back through a scene object used as a flag: asking puts it at y 1, and
 * onUpdate grants the reward when it finds it at y 2.
 */
#include "menu/main_menu.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "menu/button_click_effect_menu.h"
#include "scene/gold.h"
#include "scene/scene_names.h"

ENGINE_COMPONENT(MainMenu)

namespace {
constexpr int32_t kGoldVideoPays = 300;

// Throws MissingObject when the object or its Text is absent, so the callers need no check of
// their own.
void setText(engine::World& w, const char* name, const std::string& text) {
    engine::ObjectRef o = w.find(name);
    engine::Text* t = o ? o.getComponent<engine::Text>() : nullptr;
    if (!t) throw engine::MissingObject(std::string("no text '") + name + "'");
    t->text = text;
}

// A second press during the effect adds nothing. A second effect would take the shrunken scale as
// its full size, and the object would stay smaller.
void addEffectOnce(engine::ObjectRef obj) {
    if (!obj.getComponent<ButtonClickEffectMenu>()) obj.addComponent<ButtonClickEffectMenu>();
}
}  // namespace

void MainMenu::onCreate() {
    world().setTimeScale(1);
    std::string record = std::to_string(world().store().get("record")) + " level";
    setText(world(), "t_record", record);
    setText(world(), "t_record2", record);
}

void MainMenu::onStart() {
    world().store().set("watch100", 0);
    world().store().set("revive", 1);
    UpdateMoneyText();
}

// Also a message: OnShopItem sends it after a purchase, since this text is not refreshed every
// frame.
void MainMenu::UpdateMoneyText() {
    setText(world(), "t_gold", std::to_string(world().store().get("gold")));
}

void MainMenu::press() {
    engine::ObjectRef camObj = world().mainCamera();
    if (!camObj) throw engine::MissingObject("no main camera");
    auto* cam = camObj.getComponent<engine::Camera>();
    if (!cam) throw engine::MissingObject("the main camera has no Camera");
    engine::Vec3 p = cam->screenToWorldPoint(world().input().pointerPosition(), 0);
    engine::Collider* hit = engine::physics::overlapPoint2D(world(), {p.x, p.y});
    if (!hit) return;
    // The sound plays for any collider hit, even one whose tag gets no effect below.
    if (auto* click = object().getComponent<engine::AudioSource>()) click->play();
    engine::ObjectRef obj = hit->object();
    if (obj.tag() == "button") addEffectOnce(obj);
    if (obj.tag() == "button_item") addEffectOnce(obj);
}

void MainMenu::onUpdate(float) {
    if (world().input().pointerPressed()) press();

    engine::ObjectRef gold = world().find("getGold");
    if (gold.position().y == 2) {
        engine::Store& st = world().store();
        st.set("gold", addGoldSaturated(st.get("gold"), kGoldVideoPays));
        UpdateMoneyText();
        // Taking the flag off y 2 makes the reward single; left there, it would pay another 300 on
        // the next update.
        gold.setPosition({0, 0, 0});
    }
    engine::ObjectRef coins = world().find("startCoins");
    if (coins.position().y == 2) {
        world().store().set("watch100", 1);
        world().find("b_watchvideo").setLocalPosition({-999, 7.57f, 0});
        coins.setPosition({0, 0, 0});
    }
}

void MainMenu::ButtonAction(engine::ObjectRef button) {
    const std::string& name = button.name();
    engine::ObjectRef root = object();
    if (name == "b_play") world().loadScene(kSceneBattle);
    // The panels move with the root: under an unscaled root, one placed at x 300 comes to x 0
    // here.
    if (name == "b_shop") root.setPosition({-300, 0, 0});
    if (name == "b_play1") root.setPosition({-400, 0, 0});
    if (name == "b_bow") root.setPosition({-100, 0, 0});
    if (name == "b_arrow") root.setPosition({-200, 0, 0});
    if (name == "b_back") root.setPosition({0, 0, 0});
    if (name == "b_watchvideo") {
        world().find("AppMetrica").setPosition({0, 7, 0});
        world().find("ADS").send("RewardShow");
        world().find("startCoins").setPosition({0, 1, 0});
    }
    if (name == "b_watchvideoGold") {
        world().find("AppMetrica").setPosition({0, 6, 0});
        world().find("ADS").send("RewardShow");
        world().find("getGold").setPosition({0, 1, 0});
    }
}
