#include "engine/platform/headless/bot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/world.h"
#include "engine/render/render_components.h"

namespace engine {

namespace {

constexpr float kFullDragSpeed = 21.f;  // launch speed of an arrow shot with a full drag
constexpr float kEnemyPace = 8.f;       // how far an enemy walks per second, at most
constexpr float kRange45 = kFullDragSpeed * kFullDragSpeed / 9.81f;  // reach of a full lob
constexpr double kReviveWait = 5.0;     // real seconds a dead hero waits for the video

uint64_t key(ObjectRef o) { return (uint64_t(o.id().gen) << 32) | o.id().index; }

}  // namespace

Bot::Bot(World& world, uint64_t seed) : w_(world), rng_(seed ^ 0x9E3779B97F4A7C15ull) {}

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

bool Bot::pressButton(const std::string& name) {
    ObjectRef b = w_.find(name);
    if (!b || b.tag() != "Button") return false;
    Vec2 at;
    if (!project(b.position(), at)) return false;
    Input& in = w_.input();
    in.touchDown(touchId_, at);
    in.touchUp(touchId_, at);
    --touchId_;
    return true;
}

int32_t Bot::readNumber(const std::string& textObject) const {
    ObjectRef o = w_.find(textObject);
    if (!o) return -1;
    Text* t = o.getComponent<Text>();
    if (!t) return -1;
    int64_t v = 0;
    bool any = false;
    for (char ch : t->text) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            v = std::min<int64_t>(v * 10 + (ch - '0'), INT32_MAX);
            any = true;
        } else if (any) {
            break;
        }
    }
    return any ? int32_t(v) : -1;
}

void Bot::countKills() {
    ObjectRef enemies = w_.find("Enemys");
    if (!enemies) return;
    for (ObjectRef e : enemies.children())
        if (e.name() == "dead" && dead_enemies_.insert(key(e)).second) ++summary_.kills;
    // Forget the ones that are gone, so the set stays small over a long run.
    if (dead_enemies_.size() > 4096) {
        std::unordered_set<uint64_t> still;
        for (ObjectRef e : enemies.children())
            if (e.name() == "dead") still.insert(key(e));
        dead_enemies_.swap(still);
    }
}

// The front-most enemy is the living one closest to the hero (enemies walk towards him from the
// left). The arrow flies against the drag: facing left, a drag down and to the right lobs it up
// and to the left. The lob is solved for the distance the enemy will be at when it comes down.
void Bot::aim(ObjectRef hero) {
    Input& in = w_.input();
    ObjectRef target;
    float best = -1e30f;
    if (ObjectRef enemies = w_.find("Enemys"))
        for (ObjectRef e : enemies.children()) {
            if (!e.activeInHierarchy() || e.name() == "dead" || e.layer() == 9) continue;
            float x = e.position().x;
            if (x > best) best = x, target = e;
        }
    Vec3 h = hero.position();
    float drag = 1.f, angle = 0.7854f;
    if (target) {
        float dist = std::max(0.f, h.x - target.position().x);
        float range = dist;
        for (int i = 0; i < 3; ++i) {
            float s = range / kRange45;
            angle = s >= 1.f ? 0.7854f : 0.5f * std::asin(std::max(s, 0.f));
            float flight = range / (kFullDragSpeed * std::cos(angle));
            range = std::max(0.f, dist - kEnemyPace * flight);
        }
        // Close enemies: a flatter, shorter drag (a weaker but quicker shot).
        if (range < 4.f) drag = 0.6f, angle = 0.2f;
    } else {
        drag = 0.7f;  // nobody yet: keep shooting into the field
    }
    // A little aim noise from the seed, as a thumb has.
    angle += rng_.range(-0.02f, 0.02f);
    in.setAxis("Horizontal2", drag * std::cos(angle));
    in.setAxis("Vertical2", -drag * std::sin(angle));
    ++summary_.shotsAimed;
}

void Bot::beforeFrame() {
    Input& in = w_.input();
    countKills();
    int32_t level = readNumber("t_levelcurrent");
    if (level > summary_.level) summary_.level = level;
    int32_t gold = readNumber("t_gold");
    if (gold >= 0) summary_.gold = gold;

    ObjectRef hero = w_.find("Hero");
    if (!hero) {
        if (!dead_) {
            dead_ = true;
            ++summary_.deaths;
            deadSince_ = w_.realTime();
            lastRevivePress_ = -1;
        }
        in.setAxis("Horizontal", 0.f);
        in.setAxis("Horizontal2", 0.f);
        in.setAxis("Vertical2", 0.f);
        // The death screen: watch the video for a second chance, pressing again now and then.
        if (lastRevivePress_ < 0 || w_.realTime() - lastRevivePress_ > 1.0) {
            if (pressButton("b_revive")) lastRevivePress_ = w_.realTime();
        }
        // The local video overlay has a close button once the reward is earned.
        pressButton("b_close");
        if (w_.realTime() - deadSince_ > kReviveWait) summary_.gaveUp = true;
        return;
    }
    if (dead_) {
        dead_ = false;
        ++summary_.revives;
        faced_ = false;
    }
    if (!faced_) {
        // Face the enemies with a short step to the left, once the hero has started.
        ++heroFrames_;
        if (heroFrames_ < 3) return;
        in.setAxis("Horizontal", -1.f);
        if (heroFrames_ < 6) return;
        faced_ = true;
        heroFrames_ = 0;
    }
    in.setAxis("Horizontal", 0.f);

    double t = w_.scaledTime();
    if (t >= nextJump_) {
        nextJump_ = float(t) + rng_.range(4.f, 12.f);
        in.setAxis("Horizontal2", 0.f);
        in.setAxis("Vertical2", 0.f);
        in.tapJoystick("JoystickRight");
        ++summary_.jumps;
        return;
    }
    if (pressButton("b_ability")) ++summary_.abilities;
    if (t >= nextHire_ && gold >= 0) {
        nextHire_ = float(t) + 1.f;
        // The dearest helper that can be paid for.
        int32_t bestPrice = -1;
        std::string pick;
        for (const char* name : {"b_hunter", "b_guard", "b_cannon"}) {
            ObjectRef b = w_.find(name);
            if (!b) continue;
            ObjectRef price = b.findChild("price");
            Text* pt = price ? price.getComponent<Text>() : nullptr;
            if (!pt) continue;
            int32_t p = std::atoi(pt->text.c_str());
            if (p > 0 && p <= gold && p > bestPrice) bestPrice = p, pick = name;
        }
        if (!pick.empty() && pressButton(pick)) ++summary_.hires;
    }
    aim(hero);
}

std::string Bot::summaryText() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "bot: level %d, kills %d, gold %d, deaths %d, revives %d, jumps %d, hires %d, abilities %d%s",
                  summary_.level, summary_.kills, summary_.gold, summary_.deaths, summary_.revives, summary_.jumps,
                  summary_.hires, summary_.abilities, summary_.gaveUp ? " (no revive came)" : "");
    return buf;
}

}  // namespace engine
