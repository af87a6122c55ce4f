// The allies' templates as the battle copies them: what each must carry, and a volley that
// rains over everything the camera shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/allies/bot_friend.h"
#include "battle/allies/on_cannon_boom.h"
#include "battle/allies/tower_archer.h"
#include "battle/enemies/flying_gold.h"
#include "battle/enemies/text_newlevel.h"
#include "battle/hero/arrow_mass_tutorial.h"
#include "battle/hero/arrow_pad_abilka.h"
#include "engine/anim/animator.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

using namespace engine;

namespace {

// Loads the allies' and battle templates and checks the parts and values that the battle code
// reaches for: components, child names, nesting depth, tags and references to further templates.
// Each test uses a fresh world, and fatal checks come before the pointers they guard are used. The
// volley test goes further: it gathers the arrows from the whole tree, works out by formula where
// each would land, and compares the landings with the width that the battle scene's camera shows.
struct Prefabs {
    World w;
    SceneLoader loader{AssetPaths::standard()};
    ObjectRef load(const std::string& path) {
        ObjectRef o = loader.instantiatePrefab(w, path);
        // A failed load is reported with the loader's own error but does not stop the test; the
        // caller still gets the reference.
        EXPECT_TRUE(o.alive()) << path << ": " << loader.lastError();
        return o;
    }
};

// Finds a component by its registered type name, so the caller needs no header for the class.
// Gives the first match, or null when the object has none.
Component* componentNamed(ObjectRef obj, const std::string& typeName) {
    for (ComponentId id : obj.world()->componentIds(obj.id()))
        if (Component* c = obj.world()->component(id); c->type().name == typeName) return c;
    return nullptr;
}

// An arrow counts only if it has a body, a box collider, at least one child and its ArrowPad field
// set to true. The field is looked up by name, and a type without it gives false instead of a null
// read.
bool isVolleyArrow(ObjectRef obj) {
    Component* arrow = componentNamed(obj, "Arrow");
    if (!arrow || !obj.getComponent<RigidBody>() || !obj.getComponent<BoxCollider>() || obj.childCount() == 0)
        return false;
    const FieldDesc* pad = arrow->type().field("ArrowPad");
    return pad && pad->ref<bool>(*arrow);
}

// Where a volley arrow placed at start comes down on the ground (y 0), flying from its launch
// speed of 20 along its right direction under gravity.
float landingX(Vec3 start, Vec3 right) {
    const Vec3 v = right * 20.f;
    // kGravity is negative, so it is turned round to give the formula a positive pull.
    const float g = -kGravity;
    // The later root of start.y + v.y * t - g * t * t / 2 = 0, the moment the arrow reaches y 0. A
    // downward launch has a negative v.y: at -20 from height 0 the root is (-20 + 20) / g = 0, so
    // the arrow lands where it starts.
    const float t = (v.y + std::sqrt(v.y * v.y + 2 * g * start.y)) / g;
    return start.x + v.x * t;
}

}  // namespace

TEST(AlliesPrefabs, HunterCarriesItsLabelFigureBodyAndArrow) {
    Prefabs p;
    ObjectRef h = p.load("allies/hunter");
    auto* bot = h.getComponent<BotFriend>();
    ASSERT_NE(bot, nullptr);
    EXPECT_NE(h.getComponent<RigidBody>(), nullptr);
    ASSERT_TRUE(bot->HeroName.alive());
    EXPECT_NE(bot->HeroName.getComponentInChildren<Text>(), nullptr);
    ASSERT_TRUE(bot->character.alive());
    auto* anim = bot->character.getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->controller, "hunter");
    // The arrow must be a template to copy from, not a live object standing in the world beside
    // the hunter.
    ASSERT_TRUE(p.w.isAsset(bot->w_arrow.id()));
    EXPECT_NE(bot->w_arrow.getComponent<RigidBody>(), nullptr);
    EXPECT_NE(bot->w_arrow.getComponent<BoxCollider>(), nullptr);
    EXPECT_GT(bot->Speed, 0.f);
    EXPECT_GT(bot->dmg, 0.f);
    EXPECT_GT(bot->AtkSpeed, 0.f);
}

TEST(AlliesPrefabs, GuardAndCannonStandOnStructuresThatReachTheGround) {
    struct Case {
        const char* path;
        bool cannon;
        float height;  // where the battle places them
    };
    // The heights match those at which the battle test finds a hired guard and cannon.
    for (Case c : {Case{"allies/guard", false, 13.f}, Case{"allies/cannon", true, 11.f}}) {
        Prefabs p;
        ObjectRef t = p.load(c.path);
        auto* tower = t.getComponent<TowerArcher>();
        ASSERT_NE(tower, nullptr) << c.path;
        EXPECT_EQ(tower->cannon, c.cannon) << c.path;
        EXPECT_GT(tower->dmg, 0.f);
        EXPECT_GT(tower->AtkSpeed, 0.f);
        ASSERT_TRUE(tower->w_arrow.alive());
        EXPECT_NE(tower->w_arrow.getComponent<RigidBody>(), nullptr);
        // The structure's sprite spans from the ally's feet down to y 0.
        float lowest = 1e9f;
        // Takes the lowest bottom edge among the direct children with a sprite of some height. A
        // sprite 13 high centred at -6.5 gives -6.5 - 6.5 = -13, which reaches the ground under a
        // guard at y 13. If no child has such a sprite, the huge starting value remains and the
        // check fails.
        for (ObjectRef child : t.children())
            if (auto* s = child.getComponent<SpriteRenderer>(); s && s->size.y > 0)
                lowest = std::min(lowest, child.localPosition().y - s->size.y * 0.5f);
        EXPECT_NEAR(lowest, -c.height, 1e-4f) << c.path;
    }
}

TEST(AlliesPrefabs, CannonballHasADisabledBlastZoneAndABurst) {
    Prefabs p;
    ObjectRef cannon = p.load("allies/cannon");
    // The ball has no path of its own here; it is reached through the cannon that fires it.
    ObjectRef ball = cannon.getComponent<TowerArcher>()->w_arrow;
    auto* blast = ball.getComponent<SphereCollider>();
    ASSERT_NE(blast, nullptr);
    // The zone has to start switched off, so that it touches nothing until the ball bursts.
    EXPECT_FALSE(blast->enabled);
    EXPECT_GT(blast->radius, 1.f);
    EXPECT_EQ(ball.getComponent<BoxCollider>(), nullptr) << "a flight collider would hit the ground before the burst";
    auto* boom = ball.getComponentInChildren<OnCannonBoom>();
    ASSERT_NE(boom, nullptr);
    ASSERT_TRUE(boom->boomEffect.alive());
    EXPECT_NE(boom->boomEffect.getComponentInChildren<SpriteRenderer>(), nullptr);
}

TEST(AlliesPrefabs, FlyingGoldSitsOnAnEnemyTaggedColliderTwoLevelsDown) {
    Prefabs p;
    ObjectRef root = p.load("battle/flying_gold");
    // The depth is fixed because the battle test climbs from the bag's component by two parents to
    // reach the moving root.
    ASSERT_EQ(root.childCount(), 1);
    ObjectRef hit = root.child(0).child(0);
    auto* gold = hit.getComponent<FlyingGold>();
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(hit.tag(), "Enemy");
    EXPECT_NE(hit.getComponent<BoxCollider>(), nullptr);
    EXPECT_GT(gold->gold, 0);
    EXPECT_TRUE(gold->gold_effect.alive());
}

TEST(AlliesPrefabs, LevelBannerHasItsBackingText) {
    Prefabs p;
    ObjectRef b = p.load("battle/level_banner");
    ASSERT_NE(b.getComponent<text_newlevel>(), nullptr);
    // With a speed of zero the banner could not slide out of the view.
    EXPECT_GT(b.getComponent<text_newlevel>()->speed, 0.f);
    EXPECT_NE(b.getComponent<Text>(), nullptr);
    ObjectRef back = b.findChild("bg_text_level");
    ASSERT_TRUE(back.alive());
    EXPECT_NE(back.getComponent<Text>(), nullptr);
}

TEST(AlliesPrefabs, VolleyRainsOverEverythingTheCameraShowsAtEveryZoom) {
    for (const char* path : {"battle/ability_volley", "battle/ability_volley_tutorial"}) {
        Prefabs p;
        ObjectRef volley = p.load(path);
        std::vector<ObjectRef> arrows;
        std::vector<ObjectRef> todo{volley};
        ArrowPadAbilka* caption = nullptr;
        // Walks the whole tree with a list of objects still to visit, since arrows and caption may
        // sit at any depth. The order does not matter because the landings are sorted later.
        while (!todo.empty()) {
            ObjectRef o = todo.back();
            todo.pop_back();
            if (isVolleyArrow(o)) arrows.push_back(o);
            if (auto* c = o.getComponent<ArrowPadAbilka>()) {
                caption = c;
                EXPECT_NE(o.getComponent<Text>(), nullptr);
            }
            for (ObjectRef c : o.children()) todo.push_back(c);
        }
        ASSERT_GT(arrows.size(), 40u) << path;
        EXPECT_NE(caption, nullptr) << path;
        // Only the tutorial's volley may carry the component that reports to the tutorial, and it
        // must carry it.
        EXPECT_EQ(volley.getComponent<ArrowMassTutorial>() != nullptr,
                  std::string(path).find("tutorial") != std::string::npos);

        // The battle camera as the battle scene sets it, on every screen shape from 4:3 to 21:9,
        // at the three zoom steps and any height the camera moves to.
        World sceneWorld;
        std::string error;
        ASSERT_TRUE(p.loader.loadScene(sceneWorld, "Battle", error)) << error;
        Camera* cam = sceneWorld.find("Main Camera").getComponent<Camera>();
        ASSERT_NE(cam, nullptr);
        for (float aspect : {4.f / 3.f, 16.f / 9.f, 19.5f / 9.f, 21.f / 9.f}) {
            for (float zoom : {18.f, 23.f, 26.f}) {
                for (float camY : {5.f, 9.f, 13.f}) {
                    // Half the height seen at the plane z 0, where the arrows fly: the camera's
                    // distance times the tangent of half its view angle for this screen shape. The
                    // width follows from the aspect, so a half height of 9 at 4:3 gives a half
                    // width of 12.
                    const float halfH = zoom * cam->tanHalfHeight(aspect);
                    const float halfW = halfH * aspect;
                    std::vector<float> xs;
                    for (ObjectRef a : arrows) {
                        // The battle puts the volley at the camera's x and y, so offsets from the
                        // volley are offsets from the middle of the view. The camera's x drops
                        // out, but its height stays, because a longer fall carries a slanted arrow
                        // further sideways.
                        const Vec3 local = a.position() - volley.position();
                        const Vec3 start{local.x, camY + local.y, 0};
                        EXPECT_GT(start.y, camY + halfH) << "arrows enter from above the view";
                        xs.push_back(landingX(start, a.right()));
                    }
                    std::sort(xs.begin(), xs.end());
                    // The outermost landings must reach both edges of the view; the gap check
                    // below looks only between arrows and would miss a bare strip at the side.
                    EXPECT_LE(xs.front(), -halfW) << path << " zoom " << zoom;
                    EXPECT_GE(xs.back(), halfW) << path << " zoom " << zoom;
                    // Neighbouring landings may lie at most 1.6 apart, but only where the gap
                    // touches the view. With a half width of 12, a pair at -15 and -13 is passed
                    // over, while a pair at -13 and -11.5 crosses the edge and is measured in
                    // full, 1.5.
                    for (size_t i = 1; i < xs.size(); ++i)
                        if (xs[i] > -halfW && xs[i - 1] < halfW) {
                            EXPECT_LE(xs[i] - xs[i - 1], 1.6f)
                                << path << " gap at x " << xs[i - 1] << ", zoom " << zoom;
                        }
                }
            }
        }
    }
}
