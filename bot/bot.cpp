#include "bot/bot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

constexpr float kFullDragSpeed = 21.f / 1.5f;  // a full drag's impulse over the hero's arrow's mass
constexpr float kGravity = 9.81f;
constexpr float kEnemyPace = 4.7f;      // how far an enemy walks per second, at most
constexpr float kBowHeight = 1.5f;      // the bow above the hero's feet
constexpr double kSettle = 0.4;         // real seconds between two presses in the menu
constexpr double kAskAgain = 1.0;       // real seconds between two presses on the revive button
constexpr double kReviveWait = 8.0;     // real seconds the death screen waits for a video to show
constexpr double kComeBackWait = 2.0;   // real seconds after the reward for the hero to be back
constexpr double kVideoShowWait = 0.5;  // real seconds for an overlay to show after a video press
constexpr double kGlance = 0.2;         // real seconds between two readings of the HUD's numbers
constexpr int kScanFrames = 3;          // frames between two looks over the whole field

uint64_t key(ObjectRef o) {
    return (uint64_t(o.id().gen) << 32) | o.id().index;
}

const std::string& textOf(ObjectRef o) {
    static const std::string none;
    Text* t = o ? o.getComponent<Text>() : nullptr;
    return t ? t->text : none;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The launch angle (radians, above the horizontal) of the flatter lob that carries an arrow of
// speed v over dx and up dy; false when it cannot reach.
bool lobAngle(float v, float dx, float dy, float& angle) {
    if (dx < 0.01f) return false;
    float v2 = v * v;
    float disc = v2 * v2 - kGravity * (kGravity * dx * dx + 2.f * dy * v2);
    if (disc < 0) return false;
    angle = std::atan((v2 - std::sqrt(disc)) / (kGravity * dx));
    return true;
}

}  // namespace

Bot::Bot(World& world, uint64_t seed) : Bot(world, BotOptions{seed}) {}

Bot::Bot(World& world, BotOptions options) : w_(world), options_(options), rng_(options.seed ^ 0x9E3779B97F4A7C15ull) {}

bool Bot::project(Vec3 world, Vec2& screen) const {
    ObjectRef cam = w_.mainCamera();
    if (!cam) return false;
    Camera* c = cam.getComponent<Camera>();
    if (!c) return false;
    Vec3 s = c->worldToScreenPoint(world);
    Vec2 size = w_.screenSize();
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= size.x || s.y >= size.y) return false;
    screen = {s.x, s.y};
    return true;
}

void Bot::tapScreen(Vec2 at) {
    Input& in = w_.input();
    in.touchDown(touchId_, at);
    in.touchUp(touchId_, at);
    --touchId_;
}

bool Bot::pressAt(ObjectRef o, const char* tag) {
    if (!o || !o.activeInHierarchy() || o.tag() != tag) return false;
    Vec2 at;
    if (!project(o.position(), at)) return false;
    tapScreen(at);
    return true;
}

bool Bot::pressButton(const std::string& name) {
    return pressAt(w_.find(name), "Button");
}

void Bot::releaseSticks() {
    Input& in = w_.input();
    in.setAxis("Horizontal", 0.f);
    in.setAxis("Horizontal2", 0.f);
    in.setAxis("Vertical2", 0.f);
}

std::optional<int32_t> Bot::readNumber(ObjectRef textObject) const {
    if (!textObject) return std::nullopt;
    // The first whole number of the text, with its sign (a minus right before its digits).
    const std::string& text = textOf(textObject);
    size_t at = 0;
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return std::nullopt;
    const bool negative = at > 0 && text[at - 1] == '-';
    int64_t v = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        v = std::min<int64_t>(v * 10 + (text[at] - '0'), int64_t(INT32_MAX) + 1);
    if (negative) return int32_t(-v);
    return int32_t(std::min<int64_t>(v, INT32_MAX));
}

void Bot::sceneLoaded() {
    loads_ = w_.sceneLoads();
    c_ = SceneCache{};
    deadEnemies_.clear();
    scene_ = w_.sceneName();
    sceneStart_ = w_.realTime();
    death_ = Death::None;
    faced_ = false;
    heroFrames_ = 0;
    lapsing_ = false;
    battleHires_ = 0;
    nextHire_ = 0;
    nextJump_ = float(w_.scaledTime()) + rng_.range(4.f, 12.f);
    nextLapse_ = float(w_.scaledTime()) + options_.lapseEvery * rng_.range(0.5f, 1.5f);
    nextMenuAction_ = w_.realTime() + kSettle;
    nextRead_ = 0;
    gold_ = -1;
    front_ = ObjectRef{};
    scanFrame_ = 0;
    releaseSticks();

    bool tutorial = scene_ == "tutorial";
    if (scene_ == "Battle" || tutorial) {
        if (scene_ == "Battle") ++summary_.battles;
        c_.enemies = w_.find("Enemys");
        c_.levelText = w_.find("t_levelcurrent");
        c_.goldText = w_.find("t_gold");
        c_.ability = w_.find("b_ability");
        c_.deathBg = w_.find("death_bg");
        if (c_.deathBg) {
            c_.revive = c_.deathBg.findChild("b_revive");
            c_.deathMenu = c_.deathBg.findChild("b_menu");
        }
        const char* helpers[3] = {"b_hunter", "b_guard", "b_cannon"};
        for (size_t i = 0; i < 3; ++i) {
            c_.helpers[i] = w_.find(helpers[i]);
            c_.prices[i] = c_.helpers[i] ? std::atoi(textOf(c_.helpers[i].findChild("price")).c_str()) : 0;
        }
    }
    if (tutorial) {
        tutorialStart_ = w_.realTime();
        c_.target = w_.find("Target");
        if (ObjectRef hints = w_.find("TutorialHints"))
            for (size_t i = 0; i < c_.hints.size(); ++i) c_.hints[i] = hints.findChild("cloud" + std::to_string(i));
        tutorialAimOffset_ = 0;
        tutorialAimChange_ = w_.realTime() + 3.0;
        tutorialNextTap_ = 0;
        tutorialWalk_ = 0;
    }
    if (scene_ == "MainMenu") {
        ++summary_.menuVisits;
        if (tutorialStart_ >= 0 && !summary_.tutorialDone) {
            summary_.tutorialDone = true;
            summary_.tutorialSeconds = w_.realTime() - tutorialStart_;
        }
        startVideoTried_ = false;
        shopPhase_ = options_.shop ? 0 : 2;
        boughtHere_ = false;
        c_.menuRoot = w_.find("MainMenu");
        c_.menuPlay1 = w_.find("b_play1");
        c_.menuPlay = w_.find("b_play");
        c_.menuVideo = w_.find("b_watchvideo");
        c_.menuGold = w_.find("t_gold");
        c_.menuShop = w_.find("b_shop");
        c_.menuBows = w_.find("b_bow");
        c_.menuArrows = w_.find("b_arrow");
        c_.panelBows = w_.find("panel_bows");
        c_.panelArrows = w_.find("panel_arrows");
        c_.panelShop = w_.find("panel_shop");
        c_.panelPlay = w_.find("panel_play");
    }
}

void Bot::beforeFrame() {
    if (w_.sceneLoads() != loads_) {
        sceneLoaded();
        lastScaled_ = w_.scaledTime();
    }
    if (scene_ == "Battle") summary_.battleSeconds += w_.scaledTime() - lastScaled_;
    lastScaled_ = w_.scaledTime();
    // A video on screen takes the input: the bot watches it as a player does.
    if (videoExpected_ && watchVideo()) return;
    if (scene_ == "Battle") {
        playBattle(false);
    } else if (scene_ == "tutorial") {
        playTutorial();
    } else if (scene_ == "MainMenu") {
        playMenu();
    }
}

// The local video overlay counts down, then lets its close button earn the reward. True while a
// video is on screen.
bool Bot::watchVideo() {
    ObjectRef overlay = w_.find("AdOverlay");
    if (!overlay) {
        if (w_.realTime() - videoAskedAt_ > kVideoShowWait) videoExpected_ = false;
        return false;
    }
    releaseSticks();
    if (death_ == Death::Asked) death_ = Death::Watching;
    ObjectRef close = overlay.findChild("ad_close");
    if (close && startsWith(textOf(overlay.findChild("ad_countdown")), "Reward earned")) {
        Vec3 p = close.position();  // a screen layer places its objects in pixels
        tapScreen({p.x, p.y});
        ++summary_.videos;
        videoExpected_ = false;
        if (death_ == Death::Watching) {
            death_ = Death::Rewarded;
            deathAt_ = w_.realTime();
        }
    }
    return true;
}

// The front-most enemy is the living one closest to the hero (enemies walk towards him from the
// left). Dead ones are counted as kills on the way.
void Bot::scanEnemies(ObjectRef& front) {
    if (!c_.enemies) return;
    float best = -1e30f;
    int n = c_.enemies.childCount();
    for (int i = 0; i < n; ++i) {
        ObjectRef e = c_.enemies.child(i);
        if (e.name() == "dead") {
            if (deadEnemies_.insert(key(e)).second) ++summary_.kills;
            continue;
        }
        if (!e.activeInHierarchy() || e.layer() == 9) continue;
        float x = e.position().x;
        if (x > best) best = x, front = e;
    }
    // Forget the ones that are gone, so the set stays small over a long run.
    if (deadEnemies_.size() > 4096) {
        std::unordered_set<uint64_t> still;
        for (int i = 0; i < n; ++i)
            if (ObjectRef e = c_.enemies.child(i); e.name() == "dead") still.insert(key(e));
        deadEnemies_.swap(still);
    }
}

// The arrow flies against the drag: facing left, a drag down and to the right lobs it up and to
// the left. The lob is solved for where a target walking at pace will be when the arrow comes
// down.
void Bot::aimAt(ObjectRef hero, Vec3 target, float pace) {
    Vec3 h = hero.position();
    float drag = 1.f, angle = 0.7854f;
    float dist = std::max(0.f, h.x - target.x);
    float dy = target.y - (h.y + kBowHeight);
    float lead = dist;
    for (int i = 0; i < 3; ++i) {
        float a;
        if (!lobAngle(kFullDragSpeed, std::max(lead, 0.5f), dy, a)) a = 0.7854f;
        angle = a;
        float flight = lead / (kFullDragSpeed * std::cos(angle));
        lead = std::max(0.f, dist - pace * flight);
    }
    // Close enemies: a flatter, shorter drag (a weaker but quicker shot).
    if (pace > 0 && lead < 4.f) drag = 0.6f, angle = 0.2f;
    // A little aim noise from the seed, as a thumb has.
    angle += rng_.range(-0.02f, 0.02f);
    Input& in = w_.input();
    in.setAxis("Horizontal2", drag * std::cos(angle));
    in.setAxis("Vertical2", -drag * std::sin(angle));
    ++summary_.shotsAimed;
}

// The dearest helper that can be paid for, until the field has its helpers.
void Bot::hire(int32_t gold) {
    if (battleHires_ >= options_.maxHelpers) return;
    int best = -1;
    for (int i = 0; i < 3; ++i)
        if ((options_.hireKinds & (1u << i)) && c_.prices[i] > 0 && c_.prices[i] <= gold &&
            (best < 0 || c_.prices[i] > c_.prices[best]))
            best = i;
    if (best >= 0 && pressAt(c_.helpers[best], "Button")) {
        ++summary_.hires;
        ++battleHires_;
    }
}

void Bot::heroBack() {
    if (death_ != Death::None) {
        ++summary_.revives;
        death_ = Death::None;
        nextLapse_ = float(w_.scaledTime()) + options_.lapseEvery * rng_.range(0.5f, 1.5f);
    }
    lapsing_ = false;
    faced_ = false;
    heroFrames_ = 0;
}

// The death screen: press the revive button for the video, watch it to its reward and wait for
// the spare hero. When the screen offers no revive, no video shows, or the reward brings nobody
// back, leave for the menu.
void Bot::onDeathScreen() {
    double now = w_.realTime();
    bool shown = c_.deathBg && c_.deathBg.localPosition().x < 1.f;
    if (death_ == Death::None) {
        ++summary_.deaths;
        death_ = Death::Waiting;
        deathAt_ = now;
        lastAsk_ = -1;
    }
    if (!shown) return;  // the camera has not frozen the battle yet
    auto leave = [&] {
        if (pressAt(c_.deathMenu, "Button")) {
            ++summary_.leftToMenu;
            death_ = Death::None;
        } else if (now - deathAt_ > kReviveWait) {
            summary_.gaveUp = true;
        }
    };
    switch (death_) {
        case Death::Waiting:
        case Death::Asked:
            // No spare hero left: the screen offers no video, only the way out.
            if (death_ == Death::Waiting && !(c_.revive && c_.revive.activeInHierarchy())) {
                leave();
                break;
            }
            if (lastAsk_ < 0 || now - lastAsk_ > kAskAgain) {
                if (pressAt(c_.revive, "Button")) {
                    lastAsk_ = now;
                    death_ = Death::Asked;
                    videoExpected_ = true;
                    videoAskedAt_ = now;
                }
            }
            if (death_ != Death::Watching && now - deathAt_ > kReviveWait) leave();
            break;
        case Death::Watching:
            if (!videoExpected_) {  // closed without its reward
                death_ = Death::Waiting;
                deathAt_ = now;
            }
            break;
        case Death::Rewarded:
            if (now - deathAt_ > kComeBackWait) leave();
            break;
        case Death::None:
            break;
    }
}

void Bot::playBattle(bool tutorial) {
    Input& in = w_.input();
    // The field is looked over every few frames; in between the bot keeps its eye on the enemy
    // it picked while that one still walks.
    if (++scanFrame_ >= kScanFrames || !front_ || front_.name() == "dead" || front_.layer() == 9) {
        scanFrame_ = 0;
        front_ = ObjectRef{};
        scanEnemies(front_);
    }
    ObjectRef front = front_;
    // The HUD's level and gold, read a few times a second as a player glances at them.
    if (w_.realTime() >= nextRead_) {
        nextRead_ = w_.realTime() + kGlance;
        std::optional<int32_t> level = readNumber(c_.levelText);
        if (!tutorial && level && *level > summary_.level) summary_.level = *level;
        std::optional<int32_t> gold = readNumber(c_.goldText);
        gold_ = gold.value_or(-1);  // unread: nothing is affordable
        if (!tutorial && gold) summary_.gold = *gold;
    }
    int32_t gold = gold_;

    if (!c_.hero) c_.hero = w_.find("Hero");
    ObjectRef hero = c_.hero;
    if (!hero) {
        releaseSticks();
        onDeathScreen();
        return;
    }
    if (death_ != Death::None) heroBack();
    if (!faced_) {
        // Face the enemies with a short step to the left, once the hero has started.
        ++heroFrames_;
        if (heroFrames_ < 3) return;
        in.setAxis("Horizontal", -1.f);
        if (heroFrames_ < 6) return;
        faced_ = true;
        heroFrames_ = 0;
    }
    double t = w_.scaledTime();
    if (!tutorial && options_.lapseEvery > 0 && t >= nextLapse_) lapsing_ = true;
    if (lapsing_) {
        // Off guard: walking into the enemies without a shot.
        in.setAxis("Horizontal", -1.f);
        in.setAxis("Horizontal2", 0.f);
        in.setAxis("Vertical2", 0.f);
        return;
    }
    in.setAxis("Horizontal", 0.f);

    if (t >= nextJump_) {
        nextJump_ = float(t) + rng_.range(4.f, 12.f);
        in.setAxis("Horizontal2", 0.f);
        in.setAxis("Vertical2", 0.f);
        in.tapJoystick("JoystickRight");
        ++summary_.jumps;
        return;
    }
    if (c_.ability && c_.ability.name() == "b_ability" && pressAt(c_.ability, "Button")) ++summary_.abilities;
    if (t >= nextHire_ && gold >= 0) {
        nextHire_ = float(t) + 1.f;
        hire(gold);
    }
    if (front) {
        // At the body, about as high as the bow.
        aimAt(hero, front.position() + Vec3{0, kBowHeight, 0}, kEnemyPace);
    } else {
        // Nobody yet: keep shooting into the field.
        in.setAxis("Horizontal2", 0.7f * std::cos(0.7854f));
        in.setAxis("Vertical2", -0.7f * std::sin(0.7854f));
        ++summary_.shotsAimed;
    }
}

// The tutorial shows one hint at a time; the bot does what it asks: shoot the target away, walk
// and jump, use the arrow rain, hire the hunter, then play freely until the menu.
void Bot::playTutorial() {
    int hint = -1;
    for (size_t i = 0; i < c_.hints.size(); ++i)
        if (c_.hints[i] && c_.hints[i].activeSelf()) {
            hint = int(i);
            break;
        }
    if (!c_.hero) c_.hero = w_.find("Hero");
    ObjectRef hero = c_.hero;
    if (!hero || hint < 0 || hint == 4) {
        playBattle(true);
        return;
    }
    Input& in = w_.input();
    double now = w_.realTime();
    switch (hint) {
        case 0: {
            // Shoot the target: a lob at its board, a little higher or lower each time it stands on.
            ObjectRef board = c_.target ? c_.target.findChild("stand") : ObjectRef{};
            if (board) board = board.findChild("board");
            if (!board) {
                releaseSticks();
                return;
            }
            if (!faced_) {
                in.setAxis("Horizontal", -1.f);
                if (++heroFrames_ < 3) return;
                faced_ = true;
            }
            in.setAxis("Horizontal", 0.f);
            if (now >= tutorialAimChange_) {
                tutorialAimChange_ = now + 3.0;
                tutorialAimOffset_ = tutorialAimOffset_ > 0 ? -tutorialAimOffset_ : -tutorialAimOffset_ + 0.04f;
            }
            aimAt(hero, board.position(), 0.f);
            Vec3 aim{in.externalAxis("Horizontal2"), in.externalAxis("Vertical2"), 0};
            float angle = std::atan2(-aim.y, aim.x) + tutorialAimOffset_;
            in.setAxis("Horizontal2", std::cos(angle));
            in.setAxis("Vertical2", -std::sin(angle));
            break;
        }
        case 1:
            // Walk a few steps, then jump (again now and then until the hint goes).
            in.setAxis("Horizontal2", 0.f);
            in.setAxis("Vertical2", 0.f);
            if (tutorialWalk_ < 20) {
                ++tutorialWalk_;
                in.setAxis("Horizontal", -1.f);
                return;
            }
            in.setAxis("Horizontal", 0.f);
            if (now >= tutorialNextTap_) {
                tutorialNextTap_ = now + 1.0;
                in.tapJoystick("JoystickRight");
                ++summary_.jumps;
            }
            break;
        case 2:
        case 3:
            // The arrow rain, then the hunter; pressed again only if the hint stays on well after
            // the step should have ended (three seconds after the rain, five after the hire).
            releaseSticks();
            if (now >= tutorialNextTap_) {
                if (hint == 2 && c_.ability && c_.ability.name() == "b_ability" && pressAt(c_.ability, "Button")) {
                    ++summary_.abilities;
                    tutorialNextTap_ = now + 4.0;
                }
                if (hint == 3 && pressAt(c_.helpers[0], "Button")) {
                    ++summary_.hires;
                    tutorialNextTap_ = now + 6.0;
                }
            }
            break;
        default:
            break;
    }
}

// A shop panel: the best item above every one already owned that the gold pays for, one a
// visit, then back. Owned items show no price.
bool Bot::shopPanel(ObjectRef panel) {
    if (!boughtHere_) {
        int32_t gold = readNumber(c_.menuGold).value_or(-1), owned = 0, bestLevel = 0;
        ObjectRef best;
        int n = panel.childCount();
        for (int i = 0; i < n; ++i) {
            ObjectRef item = panel.child(i);
            if (item.tag() != "button_item") continue;
            int32_t level = std::atoi(item.name().c_str());
            ObjectRef cost = item.findChild("cost");
            if (!cost) {
                owned = std::max(owned, level);
                continue;
            }
            std::optional<int32_t> price = readNumber(cost);
            if (price && *price >= 0 && *price <= gold && level > bestLevel) bestLevel = level, best = item;
        }
        boughtHere_ = true;
        if (best && bestLevel > owned && pressAt(best, "button_item")) {
            ++summary_.purchases;
            return true;
        }
    }
    boughtHere_ = false;
    ++shopPhase_;
    return pressAt(panel.findChild("b_back"), "button");
}

// The menu: the shop for better bows and arrows, the play panel, the start-coins video once a
// visit, then into the battle. Which panel shows follows from where the menu has slid to.
void Bot::playMenu() {
    if (std::optional<int32_t> g = readNumber(c_.menuGold)) summary_.menuGold = *g;
    double now = w_.realTime();
    if (now < nextMenuAction_ || !c_.menuRoot) return;
    float x = c_.menuRoot.position().x;
    auto at = [x](float panel) { return std::fabs(x - panel) < 1.f; };
    bool pressed = false;
    if (at(0)) {
        pressed = shopPhase_ < 2 ? pressAt(c_.menuShop, "button") : pressAt(c_.menuPlay1, "button");
    } else if (at(-300)) {
        if (shopPhase_ == 0)
            pressed = pressAt(c_.menuBows, "button");
        else if (shopPhase_ == 1)
            pressed = pressAt(c_.menuArrows, "button");
        else
            pressed = c_.panelShop && pressAt(c_.panelShop.findChild("b_back"), "button");
    } else if (at(-100) && c_.panelBows) {
        pressed = shopPhase_ == 0 ? shopPanel(c_.panelBows) : pressAt(c_.panelBows.findChild("b_back"), "button");
    } else if (at(-200) && c_.panelArrows) {
        pressed = shopPhase_ == 1 ? shopPanel(c_.panelArrows) : pressAt(c_.panelArrows.findChild("b_back"), "button");
    } else if (at(-400)) {
        if (options_.watchStartVideo && !startVideoTried_ && pressAt(c_.menuVideo, "button")) {
            startVideoTried_ = true;
            videoExpected_ = true;
            videoAskedAt_ = now;
            pressed = true;
        } else {
            pressed = pressAt(c_.menuPlay, "button");
        }
    }
    if (pressed) nextMenuAction_ = now + kSettle;
}

std::string Bot::summaryText() const {
    char buf[512];
    const BotSummary& s = summary_;
    char tutorial[64];
    if (s.tutorialDone)
        std::snprintf(tutorial, sizeof tutorial, "done in %.1f s", s.tutorialSeconds);
    else
        std::snprintf(tutorial, sizeof tutorial, "%s", tutorialStart_ >= 0 ? "not finished" : "not played");
    std::snprintf(
        buf, sizeof buf,
        "bot: level %d, kills %d, gold %d, deaths %d, revives %d, videos %d, back to menu %d, battles %d "
        "(%.0f s), menu visits %d, menu gold %s, purchases %d, tutorial %s, jumps %d, hires %d, abilities %d%s",
        s.level, s.kills, s.gold, s.deaths, s.revives, s.videos, s.leftToMenu, s.battles, s.battleSeconds, s.menuVisits,
        s.menuGold ? std::to_string(*s.menuGold).c_str() : "none", s.purchases, tutorial, s.jumps, s.hires, s.abilities,
        s.gaveUp ? " (stuck: no revive and no way out)" : "");
    return buf;
}
