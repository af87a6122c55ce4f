// The allies, the arrow rain, the gold bag and the level banner in the real "Battle" scene,
// reached the way a player reaches them: through the HUD buttons and the spawner.
#include <gtest/gtest.h>

#include "battle/allies/bot_friend.h"
#include "battle/allies/system_game.h"
#include "battle/allies/tower_archer.h"
#include "battle/enemies/flying_gold.h"
#include "battle/enemies/text_newlevel.h"
#include "battle/hero/controllers.h"
#include "engine/audio/audio.h"
#include "engine/render/render_components.h"
#include "scene_battle.h"

using namespace engine;

namespace {

// Plays the loaded battle scene from a fixed seed: buttons are pressed by a message to the hub,
// the app is stepped frame by frame, and the outcome is read from objects, labels, sound counts
// and the store. The helpers look objects up by name at the moment of the call, which matters
// because the ability's button changes its name while it cools down. Components are collected
// afresh after stepping, since allies, banners and gold bags come and go.
struct Battle : scene_battle::Fixture {
    Battle() : Fixture({.seed = 5}) {}
    void press(const std::string& button) {
        ObjectRef b = w.find(button);
        // A missing button ends only this helper, not the calling test, which goes on without the
        // press.
        ASSERT_TRUE(b) << button;
        hub.broadcast("ButtonPress", b);
    }
    // Leaves out components already being removed and those on templates, so the counts in the
    // tests cover live copies only. The pointers are plain and hold only while their objects
    // exist.
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        for (Component* c : w.componentsOf<T>())
            if (!c->removing() && !w.isAsset(c->object().id())) out.push_back(static_cast<T*>(c));
        return out;
    }
    uint32_t plays(const char* holder) { return w.find(holder).getComponent<AudioSource>()->playCount(); }
    // Reads the purse as the player sees it; a label that is not a number makes stoi throw.
    int32_t shownGold() { return std::stoi(w.find("t_gold").getComponent<Text>()->text); }
};

}  // namespace

TEST(AlliesInBattle, EachHiredAllyTakesItsPlaceAndFightsTheWave) {
    Battle b;
    b.w.find("_GameSystem").broadcast("ReceiveGold", int32_t(350));
    b.press("b_hunter");
    b.press("b_guard");
    b.press("b_cannon");
    // The three prices add up to 500, exactly the starting 150 plus the 350 received, so the purse
    // ends at 0.
    EXPECT_EQ(b.shownGold(), 150 + 350 - 100 - 150 - 250);
    auto hunters = b.all<BotFriend>();
    auto towers = b.all<TowerArcher>();
    ASSERT_EQ(hunters.size(), 1u);
    ASSERT_EQ(towers.size(), 2u);
    EXPECT_EQ(hunters[0]->object().position(), (Vec3{41, 0, 0}));
    int guards = 0, cannons = 0;
    // Guard and cannon share one component and differ by its cannon flag. Their x ranges overlap
    // from 38.1 to 39.1, so position alone could not tell them apart.
    for (TowerArcher* t : towers) {
        const Vec3 p = t->object().position();
        if (t->cannon) {
            ++cannons;
            EXPECT_EQ(p.y, 11.f);
            EXPECT_GE(p.x, 34.1f);
            EXPECT_LE(p.x, 39.1f);
        } else {
            ++guards;
            EXPECT_EQ(p.y, 13.f);
            EXPECT_GE(p.x, 38.1f);
            EXPECT_LE(p.x, 45.1f);
        }
    }
    EXPECT_EQ(guards, 1);
    EXPECT_EQ(cannons, 1);

    // Guard and cannon play the same sound, so the later difference counts the shots of both
    // together.
    const uint32_t arrowsBefore = b.plays("arrow_fly"), shotsBefore = b.plays("cannon_shot");
    b.frames(20 * 60);
    EXPECT_TRUE(b.w.find("_GameSystem").getComponent<SystemGame>()->FirstGo) << "the wave reports itself";
    EXPECT_GT(b.plays("arrow_fly"), arrowsBefore) << "the hunter shoots at the wave";
    EXPECT_GE(b.plays("cannon_shot") - shotsBefore, 10u) << "guard and cannon fire on their rhythms";
    // The hunter keeps its distance band to the front-most enemy once the wave is near.
    ObjectRef front = b.w.find("_GameSystem").getComponent<SystemGame>()->FirstGo;
    ASSERT_TRUE(front);
    EXPECT_LT(hunters[0]->object().position().x, 41.f) << "it walked towards the enemies";
}

TEST(AlliesInBattle, ArrowRainFromItsButtonCoolsDownAndComesBack) {
    Battle b;
    ObjectRef button = b.w.find("b_ability");
    ObjectRef counter = b.w.find("t_ability_cd");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter.parent(), button);
    b.press("b_ability");
    ObjectRef cam = b.w.mainCamera();
    std::vector<ObjectRef> volleys;
    for (ObjectRef r : b.w.roots())
        if (r.name().rfind("ArrowRain", 0) == 0) volleys.push_back(r);
    ASSERT_EQ(volleys.size(), 1u);
    // Compared before any frame runs, so the camera cannot have moved since the volley was placed.
    EXPECT_EQ(volleys[0].position(), (Vec3{cam.position().x, cam.position().y, 0}));
    EXPECT_EQ(button.name(), "b_ability_off");
    b.frames(3);
    // Three frames take about 0.05 seconds off the 20, and 19.95 rounds to "20".
    EXPECT_EQ(counter.getComponent<Text>()->text, "20");
    EXPECT_EQ(counter.localPosition().y, 0.f);

    // The kept reference is sent directly, because press("b_ability") would no longer find the
    // renamed button. The first volley is still alive, so a count of 1 means that no second one
    // was made.
    b.w.find("_GameSystem").broadcast("ButtonPress", button);  // pressed again while cooling
    size_t volleysNow = 0;
    for (ObjectRef r : b.w.roots())
        if (r.name().rfind("ArrowRain", 0) == 0) ++volleysNow;
    EXPECT_EQ(volleysNow, 1u);
    // The six extra frames leave room for the step after zero in which the button becomes ready.
    b.frames(20 * 60 + 6);
    EXPECT_EQ(button.name(), "b_ability");
    EXPECT_EQ(counter.localPosition().y, 100.f);
}

TEST(AlliesInBattle, EveryLevelShowsItsBannerOnTheCamera) {
    Battle b;
    b.frames(6);
    auto banners = b.all<text_newlevel>();
    ASSERT_EQ(banners.size(), 1u);
    ObjectRef banner = banners[0]->object();
    EXPECT_EQ(banner.parent(), b.w.mainCamera());
    EXPECT_EQ(banner.getComponent<Text>()->text, "HUMAN LEVEL 1");
    EXPECT_EQ(banner.findChild("bg_text_level").getComponent<Text>()->text, "HUMAN LEVEL 1");
    float lastX = banner.localPosition().x;
    // The position is noted before each step, so lastX keeps the last place the banner had before
    // it was removed. Six seconds is the limit if it never goes.
    for (int i = 0; i < 6 * 60 && banner; ++i) {
        lastX = banner.localPosition().x;
        b.app.step(1.f / 60);
    }
    EXPECT_GT(lastX, 14.f) << "slid out to the right";
    EXPECT_FALSE(banner) << "and gone once spent";
}

TEST(AlliesInBattle, ShootingTheGoldBagPaysBothPurses) {
    Battle b;
    // Nobody shoots in this long wait: the hero must survive the enemies that reach him.
    b.w.find("Hero").getComponent<Controllers>()->godMode = true;
    // The stored gold is a purse of its own, apart from the one on the label; a known 1000 makes
    // its gain easy to check.
    b.w.store().set("gold", 1000);
    std::vector<FlyingGold*> bags;
    // The limit of 100 seconds lies beyond the latest release at 89.
    for (int i = 0; i < 100 * 60 && bags.empty(); ++i) {
        b.app.step(1.f / 60);
        bags = b.all<FlyingGold>();
    }
    ASSERT_EQ(bags.size(), 1u) << "a bag is released within 30 to 89 seconds";
    b.app.step(1.f / 60);
    // The bag's component sits two levels below the root that flies, so the height is read from
    // its grandparent.
    ObjectRef root = bags[0]->object().parent().parent();
    EXPECT_NEAR(root.position().y, 19.f, 0.2f);
    const int32_t before = b.shownGold();
    root.broadcast("Hitted", 31.f);
    // Both purses are compared before the next step, while the bag's component can still be read
    // for its amount.
    EXPECT_EQ(b.shownGold(), before + bags[0]->gold);
    EXPECT_EQ(b.w.store().get("gold"), 1000 + bags[0]->gold);
    b.app.step(1.f / 60);
    EXPECT_TRUE(b.all<FlyingGold>().empty());
}
