// A small battle world for the allies' tests: the hub, the sound holders, templates and probes
// that record what reaches them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "battle/allies/system_game.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

namespace allies_test {

// Records every "Hitted", "SetDmg", "ReceiveGold", "DoBoom" and "ArrowMass" that reaches it.
class AlliesProbe : public engine::Component {
public:
    std::vector<float> hits, dmgs;
    std::vector<int32_t> golds;
    int booms = 0, arrowMass = 0;
    void Hitted(float d) { hits.push_back(d); }
    void SetDmg(float d) { dmgs.push_back(d); }
    void ReceiveGold(int32_t g) { golds.push_back(g); }
    void DoBoom() { ++booms; }
    void ArrowMass() { ++arrowMass; }
    static void describe(engine::Describe<AlliesProbe>& d) {
        d.message("Hitted", &AlliesProbe::Hitted)
            .message("SetDmg", &AlliesProbe::SetDmg)
            .message("ReceiveGold", &AlliesProbe::ReceiveGold)
            .message("DoBoom", &AlliesProbe::DoBoom)
            .message("ArrowMass", &AlliesProbe::ArrowMass);
    }
};

inline bool hasComponent(engine::ObjectRef obj, const std::string& typeName) {
    for (engine::ComponentId id : obj.world()->componentIds(obj.id()))
        if (obj.world()->component(id)->type().name == typeName) return true;
    return false;
}

inline float wrapDegrees(float a) {
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360.f : a;
}

struct BattleWorld {
    engine::World w{7};
    engine::ObjectRef arrowTemplate;

    BattleWorld() {
        for (const char* s : {"arrow_fly", "cannon_shot", "explosing", "arrow_hit"})
            w.create(s).addComponent<engine::AudioSource>().clip = s;
        engine::ObjectRef dmgText = w.create("DmgText");
        dmgText.addComponent<engine::Text>();
        dmgText.setPosition({0, -500, 0});
        arrowTemplate = projectileTemplate("shot");
    }

    // An inactive projectile template: a rigid body without gravity and a probe for "SetDmg".
    engine::ObjectRef projectileTemplate(const std::string& name) {
        engine::ObjectRef t = w.create(name);
        t.addComponent<engine::RigidBody>().useGravity = false;
        t.addComponent<AlliesProbe>();
        w.markAsset(t);
        return t;
    }

    // The battle hub on "_GameSystem" (made on first use) keeping enemy as its front-most one.
    void setFront(engine::ObjectRef enemy) {
        engine::ObjectRef hub = w.find("_GameSystem");
        if (!hub) {
            w.create("t_gold").addComponent<engine::Text>();
            hub = w.create("_GameSystem");
            hub.addComponent<engine::AudioSource>().clip = "click";
            hub.addComponent<SystemGame>();
        }
        hub.getComponent<SystemGame>()->FirstGo = enemy;
    }

    engine::ObjectRef enemyAt(float x, const std::string& name = "enemy") {
        engine::ObjectRef e = w.create(name);
        e.setPosition({x, 0, 0});
        return e;
    }

    // Live copies of a template (the copies are roots named after it).
    std::vector<engine::ObjectRef> copiesOf(const std::string& templateName) const {
        std::vector<engine::ObjectRef> out;
        for (engine::ObjectRef r : w.roots())
            if (r.name().rfind(templateName + " ", 0) == 0) out.push_back(r);
        return out;
    }

    void run(float seconds, float dt = 1.f / 60) {
        for (float t = 0; t < seconds; t += dt) w.frame(dt);
    }
    int soundPlays(const std::string& holder) const {
        return int(w.find(holder).getComponent<engine::AudioSource>()->playCount());
    }
};

}  // namespace allies_test
