// A small battlefield for the arrow and enemy tests: the fixture scene enemy_field (one bare
// enemy, the sound sources, "DmgText" and a hub that records what enemies report).
#pragma once

#include <string>
#include <vector>

#include "battle/enemies/enemy.h"
#include "battle/hero/arrow.h"
#include "engine/physics/physics.h"
#include "engine/platform/headless/headless_app.h"

// Stands in for the battle hub on "_GameSystem": remembers every report and payment.
class HubRecorder : public engine::Component {
public:
    std::vector<engine::ObjectRef> checks;  // arguments of "CheckFirst" (none included)
    std::vector<int32_t> golds;             // arguments of "ReceiveGold"
    void CheckFirst(engine::ObjectRef e) { checks.push_back(e); }
    void ReceiveGold(int32_t g) { golds.push_back(g); }
    static void describe(engine::Describe<HubRecorder>& d) {
        d.message("CheckFirst", &HubRecorder::CheckFirst).message("ReceiveGold", &HubRecorder::ReceiveGold);
    }
};

struct EnemyField {
    engine::HeadlessApp app;
    engine::World& world;

    static engine::AppOptions options() {
        engine::AppOptions o = engine::AppOptions::inMemory(7);
        o.assets = engine::AssetPaths({ARROWSTAND_TEST_FIXTURES "/enemies", ARROWSTAND_SOURCE_ASSETS});
        return o;
    }

    enum class Contacts { ByHand, Physics };

    // ByHand: the tests deliver every contact themselves (touch below) and the physics takes no
    // steps. Physics: bodies fly and contacts come from the physics step.
    explicit EnemyField(Contacts contacts = Contacts::ByHand, const std::string& scene = "enemy_field")
        : app(options()), world(app.world()) {
        if (contacts == Contacts::ByHand) world.setPhysics(nullptr);
        if (!app.start(scene)) throw std::runtime_error("fixture scene " + scene + " did not load");
        enemy_ = world.find("Enemy1");
    }

    void step(float dt = 1.f / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) app.step(dt);
    }

    // The fixture's enemy, also once it is renamed "dead".
    engine::ObjectRef enemy() const { return enemy_; }
    Enemy& enemyComp() const { return *enemy().getComponent<Enemy>(); }
    HubRecorder& hub() const { return *world.find("_GameSystem").getComponent<HubRecorder>(); }

    // The first object of that name in the subtree.
    static engine::ObjectRef below(engine::ObjectRef root, const std::string& name) {
        if (root.name() == name) return root;
        for (engine::ObjectRef c : root.children())
            if (engine::ObjectRef r = below(c, name)) return r;
        return {};
    }
    engine::Collider& collider(const std::string& name) const {
        engine::ObjectRef o = below(enemy(), name);
        if (!o) throw std::runtime_error("no collider " + name);
        return *o.getComponent<engine::BoxCollider>();
    }

    // An arrow released with the damage, standing still; its first frame has passed.
    engine::ObjectRef arrow(float damage, engine::Vec3 at = {-10, 2, 0}) {
        engine::ObjectRef a = app.loader().instantiatePrefab(world, "projectiles/arrow");
        a.setPosition(at);
        releaseArrow(a, damage, 0.f);
        step();
        return a;
    }

    // A contact as the physics reports it.
    void touch(engine::ObjectRef arrowObj, engine::Collider& other) { world.deliverTrigger(arrowObj, other); }

    std::vector<engine::ObjectRef> rootsNamed(const std::string& name) const {
        std::vector<engine::ObjectRef> out;
        for (engine::ObjectRef r : world.roots())
            if (r.name() == name) out.push_back(r);
        return out;
    }

private:
    engine::ObjectRef enemy_;
};
