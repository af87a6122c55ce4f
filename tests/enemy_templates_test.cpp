// The twelve enemy templates: the shape the enemy code relies on, art that exists, and each kind
// walking, dying and paying in a small field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "battle/enemies/coin_burst.h"
#include "battle/enemies/enemy_sprite.h"
#include "battle/enemies/off_collider_enemy.h"
#include "engine/anim/animator.h"
#include "engine/render/render_components.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {
// The order matters: the loops below take index 11 as the lord, so a new kind belongs before
// "lord", and the 11s and 12s must move with it.
const char* const kTemplates[12] = {"human", "human2",     "human3", "lizard", "zombie", "skelet",
                                    "demon", "epic_demon", "elder",  "ghost",  "death",  "lord"};

// A sprite's name is its path below the art folder without the extension, so "a/b" is looked up as
// art/a/b.svg. The source assets are searched, not the test fixtures.
bool artExists(const Sprite& s) {
    return std::filesystem::exists(std::string(ARROWSTAND_SOURCE_ASSETS) + "/art/" + s.name() + ".svg");
}

// Counts the parent steps from o up to root, 0 for root itself. For an object outside root's
// subtree the walk ends at the top of its own tree and the number means nothing, so pass
// descendants only.
int depthBelow(ObjectRef root, ObjectRef o) {
    int d = 0;
    for (; o && !(o == root); o = o.parent()) ++d;
    return d;
}

void collect(ObjectRef o, std::vector<ObjectRef>& out) {
    out.push_back(o);
    for (ObjectRef c : o.children()) collect(c, out);
}
}  // namespace

// Each template is loaded and checked in turn: the root's values, the object tree, the hit boxes,
// then the outfit. An EXPECT lets the loop go on to the next kind, while a failed ASSERT ends the
// test for the kinds after it too.
TEST(EnemyTemplates, HaveTheShapeTheEnemyCodeExpects) {
    EnemyField f;
    for (int index = 0; index < 12; ++index) {
        SCOPED_TRACE(kTemplates[index]);
        ObjectRef root = f.app.loader().instantiatePrefab(f.world, std::string("enemies/") + kTemplates[index]);
        ASSERT_TRUE(root.alive()) << f.app.loader().lastError();

        const Enemy* e = root.getComponent<Enemy>();
        ASSERT_NE(e, nullptr);
        EXPECT_GT(e->hp, 0);
        EXPECT_GT(e->speed, 0);
        EXPECT_GT(e->gold, 0);
        EXPECT_EQ(e->timer, 0);
        EXPECT_FALSE(e->stopMove);
        EXPECT_EQ(e->lord, index == 11);
        EXPECT_TRUE(e->gold_particle.alive());

        ObjectRef character = root.findChild("Character");
        ASSERT_TRUE(character.alive());
        const Animator* anim = character.getComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(
            std::filesystem::exists(std::string(ARROWSTAND_SOURCE_ASSETS) + "/anim/" + anim->controller + ".json"));

        std::vector<ObjectRef> all;
        collect(root, all);
        std::set<std::string> zones;
        for (ObjectRef o : all) {
            EXPECT_EQ(o.layer(), 10) << o.name();
            if (const SpriteRenderer* r = o.getComponent<SpriteRenderer>()) {
                EXPECT_TRUE(artExists(r->sprite)) << r->sprite.name();
                EXPECT_GT(r->order, -2) << o.name();
            }
            // The tag splits the tree: an object without it must have no BoxCollider, and only
            // tagged ones go on to the zone checks.
            if (o.tag() != "Enemy") {
                EXPECT_EQ(o.getComponent<BoxCollider>(), nullptr) << o.name();
                continue;
            }
            zones.insert(o.name());
            EXPECT_NE(o.getComponent<BoxCollider>(), nullptr) << o.name();
            const OffColliderEnemy* off = o.getComponent<OffColliderEnemy>();
            ASSERT_NE(off, nullptr) << o.name();
            // The reference must lead to this copy's own root. One that still led to the template
            // or another copy would tie the zone to the wrong enemy's death.
            EXPECT_EQ(off->mainEn, root) << o.name();
            // Arrows find the root by the zone's number of levels up.
            EXPECT_EQ(depthBelow(root, o), damageZoneOf(o.name()).levelsUp) << o.name();
        }
        for (const char* z : {"face", "head", "Target3", "body", "legs"}) EXPECT_TRUE(zones.count(z)) << z;

        // The hit boxes do not overlap, so one arrow never touches two zones at once and its zone
        // never depends on the order of contacts within a frame.
        struct Box {
            std::string name;
            Vec3 lo, hi;
        };
        // The boxes are in world space: the centre goes through the object's whole transform, the
        // half size only through its scale. The extents are therefore exact for boxes whose sides
        // lie along the world axes.
        std::vector<Box> boxes;
        for (ObjectRef o : all) {
            const BoxCollider* b = o.getComponent<BoxCollider>();
            if (!b) continue;
            const Vec3 s = o.lossyScale();
            const Vec3 c = o.transformPoint(b->center);
            const Vec3 half = mul(b->size, s) * 0.5f;
            boxes.push_back({o.name(), c - half, c + half});
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box &a = boxes[i], &b = boxes[j];
                // Boxes overlap only if they do so on both x and y; z is left out. The 1e-4 lets
                // neighbours share an edge: for one box from 0 to 1 and the next from 1 to 2, 1 <
                // 1 - 0.0001 is false.
                const bool overlap = a.lo.x < b.hi.x - 1e-4f && b.lo.x < a.hi.x - 1e-4f && a.lo.y < b.hi.y - 1e-4f &&
                                     b.lo.y < a.hi.y - 1e-4f;
                EXPECT_FALSE(overlap) << a.name << " and " << b.name;
            }

        const EnemySprite* outfit = root.getComponent<EnemySprite>();
        ASSERT_NE(outfit, nullptr);
        for (ObjectRef part : {outfit->hat, outfit->head, outfit->body, outfit->weapon, outfit->hand1, outfit->hand2,
                               outfit->foot1, outfit->foot2})
            EXPECT_NE(part.getComponent<SpriteRenderer>(), nullptr);
        // An empty list would leave the template's sprite in place and a single entry would dress
        // all copies alike, hence at least two.
        for (const auto* list : {&outfit->HatSprite, &outfit->HeadSprite, &outfit->BodySprite, &outfit->WeaponSprite,
                                 &outfit->HandSprite, &outfit->FootSprite}) {
            EXPECT_GE(list->size(), 2u);
            for (const Sprite& s : *list) EXPECT_TRUE(artExists(s)) << s.name();
        }
        ASSERT_GE(outfit->Shields.size(), 2u);
        for (ObjectRef shield : outfit->Shields) {
            ASSERT_TRUE(shield.alive());
            EXPECT_TRUE(artExists(shield.getComponent<SpriteRenderer>()->sprite));
        }
        root.remove();
        f.step();
    }
}

// A fresh field for each kind starts the hub's records and the stored gold from nothing, so the
// payments can be compared as exact totals.
TEST(EnemyTemplates, EveryKindWalksAtTheHeroDiesAndPays) {
    for (int index = 0; index < 12; ++index) {
        SCOPED_TRACE(kTemplates[index]);
        EnemyField f;
        ObjectRef e = f.app.loader().instantiatePrefab(f.world, std::string("enemies/") + kTemplates[index]);
        e.setPosition({-20, 0, 0});
        const Enemy& enemy = *e.getComponent<Enemy>();
        // Copied before the kill, because the Enemy component is removed with the death.
        const int32_t gold = enemy.gold;
        f.step(0.1f, 10);
        // Ten frames of 0.1 s make one second, with a tenth of the distance as slack: at speed 2
        // the enemy must be past -20 + 1.8 = -18.2.
        EXPECT_GT(e.position().x, -20 + enemy.speed * 0.9f);
        // The field's own Enemy1 reports to the same hub, so only the entries for this enemy are
        // counted.
        EXPECT_EQ(std::count(f.hub().checks.begin(), f.hub().checks.end(), e), 1);

        ObjectRef face = EnemyField::below(e, "face");
        const Animator& anim = *e.findChild("Character").getComponent<Animator>();
        EXPECT_EQ(anim.state, "Walk");
        // Damage 1 hurts without killing, so the Hit state can be seen before the heavy arrows
        // follow.
        f.touch(f.arrow(1, face.position()), *face.getComponent<BoxCollider>());
        f.step();
        EXPECT_EQ(anim.state, "Hit");
        int arrows = 0;
        // Death is taken up in the enemy's frame step, so the name is looked at again only after a
        // step. The limit of 200 ends the loop for an enemy that will not die, and the name check
        // below then fails.
        while (e.name() != "dead" && arrows < 200) {
            ObjectRef a = f.arrow(72, face.position());
            f.touch(a, *face.getComponent<BoxCollider>());
            f.step();
            ++arrows;
        }
        EXPECT_EQ(e.name(), "dead");
        // The enemy sets its death parameters in its own step; one more frame lets the animator
        // reach the Dead state.
        f.step();
        EXPECT_EQ(anim.state == "Dead", index != 11);  // the lord falls without a death animation
        EXPECT_EQ(f.hub().golds, std::vector<int32_t>{gold});
        EXPECT_EQ(f.app.store().get("gold"), gold);
        EXPECT_EQ(face.tag(), "Player");

        std::vector<ObjectRef> bursts;  // copies only, not the template
        for (Component* c : f.world.componentsOf<CoinBurst>())
            if (c->object().activeInHierarchy()) bursts.push_back(c->object());
        ASSERT_EQ(bursts.size(), 1u);
        ObjectRef burst = bursts[0];
        f.step(0.1f, 10);
        EXPECT_FALSE(burst.alive());  // the coin burst removes itself
    }
}

TEST(EnemyTemplates, ShieldBearersKeepAnimating) {
    EnemyField f;
    const size_t failuresBefore = f.world.stats().callbackFailures;
    std::vector<ObjectRef> enemies;
    // With a shield on about half of the enemies, the chance that none of twenty draws one is
    // about one in a million.
    for (int i = 0; i < 20; ++i) enemies.push_back(f.app.loader().instantiatePrefab(f.world, "enemies/human2"));
    f.step(0.05f, 30);
    int shields = 0;
    for (ObjectRef e : enemies) {
        ObjectRef ch = e.findChild("Character");
        // A shield replaces the weapon, so a missing weapon marks a shield bearer. Its walk must
        // go on without the removed part for the whole 1.5 s.
        if (!ch.findChild("weapon")) ++shields;
        EXPECT_EQ(ch.getComponent<Animator>()->state, "Walk");
    }
    EXPECT_GT(shields, 0);
    EXPECT_EQ(f.world.stats().callbackFailures, failuresBefore);
}
