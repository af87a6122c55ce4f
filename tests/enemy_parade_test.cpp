// The EnemyParade scene through the real physics: every timed arrow strikes the zone it was
// aimed at on the enemy it was aimed at; every kind but the lord dies and pays.
#include <gtest/gtest.h>

#include <map>

#include "battle/enemies/enemy.h"
#include "engine/platform/headless/headless_app.h"
#include "engine/render/render_components.h"

using namespace engine;

TEST(EnemyParade, EveryArrowStrikesItsZoneAndTheKillsPay) {
    HeadlessApp app(AppOptions::inMemory());
    ASSERT_TRUE(app.start("EnemyParade"));
    World& w = app.world();

    std::map<std::string, ObjectRef> enemies;  // by the kind's name, before anyone is renamed "dead"
    std::map<std::string, int32_t> gold;
    struct Shot {
        ObjectRef arrow;
        std::string kind, zone;
        std::string struck;  // the zone it stuck in, and under which enemy
        ObjectRef root;
    };
    std::vector<Shot> shots;
    for (ObjectRef r : w.roots()) {
        if (const Enemy* e = r.getComponent<Enemy>()) {
            enemies[r.name()] = r;
            gold[r.name()] = e->gold;
        }
        const std::string& n = r.name();
        if (n.rfind("shot_", 0) == 0) {  // shot_<kind>_<n>_<zone>
            const size_t zoneAt = n.rfind('_'), numberAt = n.rfind('_', zoneAt - 1);
            shots.push_back({r, n.substr(5, numberAt - 5), n.substr(zoneAt + 1), {}, {}});
        }
    }
    ASSERT_EQ(enemies.size(), 12u);
    ASSERT_GT(shots.size(), 30u);

    for (int frame = 0; frame < 330; ++frame) {
        app.step(1.f / 60);
        for (Shot& s : shots) {
            if (!s.struck.empty() || !s.arrow.alive() || !s.arrow.parent()) continue;
            s.struck = s.arrow.parent().name();
            for (s.root = s.arrow.parent(); s.root.parent();) s.root = s.root.parent();
        }
    }

    for (const Shot& s : shots) {
        SCOPED_TRACE(s.kind + " " + s.zone);
        EXPECT_EQ(s.struck, s.zone);
        std::string upper = s.kind;
        for (char& c : upper) c = char(std::toupper(c));
        EXPECT_EQ(s.root.id(), enemies.at(upper).id());
    }
    int32_t paid = 0;
    for (const auto& [name, e] : enemies) {
        if (name == "LORD") {
            EXPECT_EQ(e.name(), "LORD");
            continue;
        }
        EXPECT_TRUE(!e.alive() || e.name() == "dead") << name;  // dying, or its body already gone
        paid += gold.at(name);
    }
    EXPECT_EQ(app.store().get("gold"), paid);
    EXPECT_EQ(w.find("t_gold").getComponent<Text>()->text, std::to_string(150 + paid));
}
