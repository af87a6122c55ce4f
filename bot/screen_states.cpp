#include "bot/screen_states.h"

#include <map>

#include "engine/input/input.h"
#include "engine/render/render_components.h"
#include "engine/store/store.h"
#include "scene/run_services.h"
#include "scene/scene_names.h"

using namespace engine;

namespace {

constexpr int kMaxWaitFrames = 60 * 60;  // one minute of play at most for a state to come

class Player {
public:
    Player(World& w, SceneLoader& loader, const std::function<void()>& frame, std::string& error)
        : w_(w), loader_(loader), frame_(frame), error_(error) {}

    // A path "Parent/Child/..." finds a child (shown or not) below the first active object of the
    // first name.
    ObjectRef find(const std::string& path) const {
        size_t slash = path.find('/');
        ObjectRef o = w_.find(path.substr(0, slash));
        while (o && slash != std::string::npos) {
            size_t next = path.find('/', slash + 1);
            o = o.findChild(path.substr(slash + 1, next == std::string::npos ? next : next - slash - 1));
            slash = next;
        }
        return o;
    }

    bool load(const char* scene) {
        // A start after the first one: the store holds what the first start seeds.
        Store& store = w_.store();
        if (store.get("FirstStarts") == 0)
            for (auto [key, value] : {std::pair{"FirstStarts", 1},
                                      {"bow1", 1},
                                      {"arrow1", 1},
                                      {"bow", 1},
                                      {"arrow", 1},
                                      {"gold", 250},
                                      {"record", 1}})
                store.set(key, value);
        if (!w_.loadSceneNow(scene)) return fail(std::string("cannot load ") + scene);
        if (!makeRunServices(w_, loader_)) return fail("cannot make the service objects");
        return true;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame_();
    }

    // A tap where the object shows, then the frames for its press effect and action.
    bool tap(const std::string& path, int after = 20) {
        Vec2 at;
        if (!screenPointOf(w_, find(path), at)) return fail(path + " is not on the screen");
        w_.input().touchDown(--touch_, at);
        w_.input().touchUp(touch_, at);
        frames(after);
        return true;
    }

    // Plays frames until the condition holds.
    bool until(const std::function<bool()>& done, const std::string& what) {
        for (int i = 0; i < kMaxWaitFrames; ++i) {
            if (done()) return true;
            frame_();
        }
        return fail("no " + what + " after a minute of play");
    }
    bool untilShown(const std::string& path) {
        return until(
            [&] {
                ObjectRef o = find(path);
                return o && o.activeInHierarchy();
            },
            path);
    }

    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    World& w_;

private:
    SceneLoader& loader_;
    const std::function<void()>& frame_;
    std::string& error_;
    int64_t touch_ = -5000;
};

// The video's countdown has run out: its text (the game's own, drawn translated) says so.
bool rewardEarned(World& w) {
    ObjectRef o = w.find("AdOverlay");
    ObjectRef count = o ? o.findChild("ad_countdown") : ObjectRef{};
    Text* t = count ? count.getComponent<Text>() : nullptr;
    return t && t->text.rfind("Reward earned", 0) == 0;
}

// The hero walks left into the first enemies and falls; the death screen comes a second later.
bool die(Player& p) {
    p.w_.input().setAxis("Horizontal", -1.f);
    bool dead =
        p.until([&] { return !p.w_.find("Hero") && p.find("death_bg").localPosition().x == 0.f; }, "death screen");
    p.w_.input().setAxis("Horizontal", 0.f);
    p.frames(30);
    return dead;
}

bool videoOnScreen(Player& p, const std::string& button) {
    return p.tap(button, 1) && p.untilShown("AdOverlay") && (p.frames(60), true);
}

// The tutorial played up to a step, each step's hint shown half a second.
bool tutorialStep(Player& p, int step) {
    if (!p.load(kSceneTutorial)) return false;
    p.frames(30);
    auto shown = [&](const char* hint) {
        return p.untilShown(std::string("TutorialHints/") + hint) && (p.frames(30), true);
    };
    if (step == 1) return true;
    // The target hit as an arrow hits it.
    p.find("Target").broadcast("Hitted", 1.f);
    if (!shown("cloud1")) return false;
    if (step == 2) return true;
    p.w_.input().setAxis("Horizontal", 1.f);
    p.frames(20);
    p.w_.input().setAxis("Horizontal", 0.f);
    p.w_.input().tapJoystick("JoystickRight");
    if (!shown("cloud2")) return false;
    if (step == 3) return true;
    if (!p.tap("b_ability", 1) || !shown("cloud3")) return false;
    if (step == 4) return true;
    return p.tap("b_hunter", 1) && shown("cloud4");
}

using Steps = std::function<bool(Player&)>;

const std::vector<std::pair<std::string, Steps>>& table() {
    static const std::vector<std::pair<std::string, Steps>> states = {
        {"menu", [](Player& p) { return p.load(kSceneMainMenu) && (p.frames(30), true); }},
        {"shop", [](Player& p) { return p.load(kSceneMainMenu) && p.tap("b_shop"); }},
        // A second bow bought: one owned, one owned and selected, the others for sale.
        {"bows",
         [](Player& p) {
             return p.load(kSceneMainMenu) && p.tap("b_shop") && p.tap("b_bow") && p.tap("panel_bows/2");
         }},
        {"arrows", [](Player& p) { return p.load(kSceneMainMenu) && p.tap("b_shop") && p.tap("b_arrow"); }},
        // The dearest bow, which the gold does not pay for.
        {"shop_refused",
         [](Player& p) {
             return p.load(kSceneMainMenu) && p.tap("b_shop") && p.tap("b_bow") && p.tap("panel_bows/10", 12);
         }},
        {"play", [](Player& p) { return p.load(kSceneMainMenu) && p.tap("b_play1"); }},
        {"menu_video",
         [](Player& p) {
             return p.load(kSceneMainMenu) && p.tap("b_play1") && (p.frames(120), true) &&
                    videoOnScreen(p, "b_watchvideo");
         }},
        {"battle", [](Player& p) { return p.load(kSceneBattle) && (p.frames(240), true); }},
        // With the start-coins video's 100: a hunter and a guard, which leave no gold.
        {"battle_hired",
         [](Player& p) {
             p.w_.store().set("watch100", 1);
             return p.load(kSceneBattle) && (p.frames(200), true) && p.tap("b_hunter") && p.tap("b_guard", 200);
         }},
        {"paused", [](Player& p) { return p.load(kSceneBattle) && (p.frames(200), true) && p.tap("b_pause", 30); }},
        {"ability", [](Player& p) { return p.load(kSceneBattle) && (p.frames(200), true) && p.tap("b_ability", 60); }},
        {"dead", [](Player& p) { return p.load(kSceneBattle) && die(p); }},
        {"revive_video", [](Player& p) { return p.load(kSceneBattle) && die(p) && videoOnScreen(p, "b_revive"); }},
        {"revived",
         [](Player& p) {
             return p.load(kSceneBattle) && die(p) && videoOnScreen(p, "b_revive") &&
                    p.until([&] { return rewardEarned(p.w_); }, "reward") && p.tap("ad_close", 1) &&
                    p.untilShown("Hero") && (p.frames(30), true);
         }},
        {"tutorial1", [](Player& p) { return tutorialStep(p, 1); }},
        {"tutorial2", [](Player& p) { return tutorialStep(p, 2); }},
        {"tutorial3", [](Player& p) { return tutorialStep(p, 3); }},
        {"tutorial4", [](Player& p) { return tutorialStep(p, 4); }},
        {"tutorial5", [](Player& p) { return tutorialStep(p, 5); }},
    };
    return states;
}

}  // namespace

const std::vector<std::string>& screenStates() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [name, steps] : table()) n.push_back(name);
        return n;
    }();
    return names;
}

bool reachScreenState(World& world, SceneLoader& loader, const std::function<void()>& frame, const std::string& state,
                      std::string& error) {
    Player p(world, loader, frame, error);
    for (auto& [name, steps] : table())
        if (name == state) {
            error.clear();
            return steps(p);
        }
    error = "no screen state \"" + state + "\"";
    return false;
}
