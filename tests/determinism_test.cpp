// The recorded run: the bot plays from a first start on an empty store through the tutorial, the
// menu and a battle up to level 10 at a fixed frame time, and the run's hash (the world's state
// every 60 frames and at the end, and the usage-statistics events) must be the recorded one. The
// hash itself must see what matters and nothing that differs between two runs of the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/run/headless_run.h"
#include "engine/core/world_hash.h"
#include "tests/enemy_field.h"

using namespace engine;

namespace {

// The recorded run's hash. When a change makes the game play differently on purpose, run
//   build/release/arrowstand-runner --bot --memory-store --seed 1 --levels 10 --hash
// (or read this test's failure), put the new value here, and say in the commit's body
// "determinism hash: old -> new, because ...". A pure refactor leaves it as it is.
constexpr uint64_t kRecordedRunHash = 0xdacf8eb4fba90797ull;

// Far more than the run needs to reach level 10 (about 14,700 frames): a run that stalls ends.
constexpr int64_t kFrameGuard = 40000;

TEST(Determinism, RecordedBotRunThroughTutorialMenuAndTenLevels) {
    HeadlessRunOptions o;
    o.app = AppOptions::inMemory(1);
    o.bot = BotOptions{};
    o.bot->seed = 1;
    o.levels = 10;
    o.frames = kFrameGuard;
    o.hash = true;
    HeadlessRun run(std::move(o));
    ASSERT_TRUE(run.start());
    while (run.step()) {
    }
    run.finish();
    const BotSummary& s = run.bot()->summary();
    EXPECT_TRUE(s.tutorialDone);
    EXPECT_EQ(s.level, 10) << "the run stopped at frame " << run.frames() << " before level 10 showed";
    EXPECT_EQ(run.hash(), kRecordedRunHash)
        << "the recorded run plays differently: new hash " << hashText(run.hash()) << ", " << run.frames()
        << " frames, scene loads " << run.sceneLoadsText() << ", " << run.events().size()
        << " usage-statistics events (update kRecordedRunHash only for a deliberate change, with the reason "
           "in the commit)";
}

// A component with a field of every kind that refers to something: objects, lists, sprites.
class HashProbe : public Component {
public:
    float speed = 2.5f;
    std::string label = "probe";
    ObjectRef target;
    std::vector<ObjectRef> targets;
    Sprite look = Sprite::named("enemies/human_head_1");
    static void describe(Describe<HashProbe>& d) {
        d.field("speed", &HashProbe::speed)
            .field("label", &HashProbe::label)
            .field("target", &HashProbe::target)
            .field("targets", &HashProbe::targets)
            .field("look", &HashProbe::look);
    }
};

// Two roots with a child each, a template, a probe on the first root pointing at the second's
// child; a store key.
struct SmallWorld {
    World w;
    ObjectRef a, a1, b, b1, templ;
    HashProbe* probe;
    explicit SmallWorld(uint64_t seed = 1, int churn = 0) : w(seed) {
        // Objects made and removed beforehand change which slots the next ones take.
        for (int i = 0; i < churn; ++i) w.create("gone" + std::to_string(i)).remove();
        w.frame(0);
        a = w.create("A");
        a1 = w.create("A1", a);
        b = w.create("B");
        b1 = w.create("B1", b);
        templ = w.create("Template");
        w.markAsset(templ);
        a.setPosition({1, 2, 0});
        b1.setLocalPosition({0.f, 0.5f, 0.f});
        probe = &a.addComponent<HashProbe>();
        probe->target = b1;
        probe->targets = {a1, b};
        w.store().set("gold", 40);
    }
    uint64_t hash() const { return hashWorld(w); }
};

TEST(WorldHash, SeesEveryPartOfTheStateButNotWhereItLives) {
    const uint64_t base = SmallWorld().hash();
    EXPECT_EQ(SmallWorld().hash(), base);
    // The same objects in other slots (and made after others came and went) hash the same; so do
    // 0 and -0.
    EXPECT_EQ(SmallWorld(1, 3).hash(), base);
    {
        SmallWorld s;
        s.b1.setLocalPosition({-0.f, 0.5f, 0.f});
        EXPECT_EQ(s.hash(), base);
    }

    struct Change {
        const char* what;
        std::function<void(SmallWorld&)> apply;
    };
    const Change changes[] = {
        {"an enemy's speed one ulp up", [](SmallWorld& s) { s.probe->speed = std::nextafter(2.5f, 3.f); }},
        {"a position one ulp off",
         [](SmallWorld& s) {
             s.a.setPosition({1, std::nextafter(2.f, 3.f), 0});
         }},
        {"a rotation",
         [](SmallWorld& s) {
             s.b.setEulerAngles({0, 0, 90});
         }},
        {"a scale",
         [](SmallWorld& s) {
             s.a1.setLocalScale({2, 1, 1});
         }},
        {"a name", [](SmallWorld& s) { s.b1.setName("B2"); }},
        {"a tag", [](SmallWorld& s) { s.a1.setTag("Enemy"); }},
        {"a layer", [](SmallWorld& s) { s.b.setLayer(3); }},
        {"an active flag", [](SmallWorld& s) { s.a1.setActive(false); }},
        {"a parent", [](SmallWorld& s) { s.b1.setParent(s.a, false); }},
        {"a template's name", [](SmallWorld& s) { s.templ.setName("Template2"); }},
        {"a text field", [](SmallWorld& s) { s.probe->label = "probe2"; }},
        {"a sprite field", [](SmallWorld& s) { s.probe->look = Sprite::named("enemies/human_head_2"); }},
        {"an object field gone", [](SmallWorld& s) { s.probe->target = {}; }},
        {"an object list's order",
         [](SmallWorld& s) {
             s.probe->targets = {s.b, s.a1};
         }},
        {"a component more", [](SmallWorld& s) { s.b.addComponent<HashProbe>(); }},
        {"a random draw", [](SmallWorld& s) { s.w.random().next(); }},
        {"the time scale", [](SmallWorld& s) { s.w.setTimeScale(0.5f); }},
        {"a store value", [](SmallWorld& s) { s.w.store().set("gold", 41); }},
        {"a store key", [](SmallWorld& s) { s.w.store().set("bow", 0); }},
        {"a frame", [](SmallWorld& s) { s.w.frame(1.f / 60); }},
    };
    for (const Change& c : changes) {
        SmallWorld s;
        c.apply(s);
        EXPECT_NE(s.hash(), base) << c.what;
    }
    EXPECT_NE(SmallWorld(2).hash(), base) << "another seed";

    // A field turned to another object of the same name.
    SmallWorld one, other;
    one.w.create("B1", one.b);
    other.w.create("B1", other.b);
    EXPECT_EQ(other.hash(), one.hash());
    other.probe->target = other.b.child(1);
    EXPECT_NE(other.hash(), one.hash());
}

// An arrow whose two contacts in one frame come in the other order hits another zone first (it
// deals its damage once): the world after the frame hashes differently.
TEST(WorldHash, SeesAReorderedContact) {
    auto after = [](const char* first, const char* second) {
        EnemyField f;
        f.enemyComp().hp = 1000;
        ObjectRef a = f.arrow(30);
        f.touch(a, f.collider(first));
        f.touch(a, f.collider(second));
        f.step();
        return hashWorld(f.world);
    };
    const uint64_t faceFirst = after("face", "head");
    EXPECT_EQ(after("face", "head"), faceFirst);
    EXPECT_NE(after("head", "face"), faceFirst);
}

TEST(RunHash, FoldsTheWorldEveryNFramesAndTheEventsInOrder) {
    EXPECT_NE(hashNames({"tutor1start", "level1"}), hashNames({"tutor1start", "level1", "level1"}));
    EXPECT_NE(hashNames({"tutor1start", "level1"}), hashNames({"level1", "tutor1start"}));
    EXPECT_NE(hashNames({"ab", "c"}), hashNames({"a", "bc"}));

    // blip: a store value that differs from frame 50 to frame 70 only, so the end is the same.
    auto run = [](uint64_t seed, const std::vector<std::string>& events, bool blip, uint64_t* endHash = nullptr) {
        World w(seed);
        RunHash h(60);
        for (int i = 1; i <= 180; ++i) {
            if (i == 50 || i == 70) w.store().set("blip", blip && i == 50 ? 1 : 0);
            w.frame(1.f / 60);
            h.afterFrame(w);
        }
        EXPECT_EQ(h.samples(), 3u);
        if (endHash) *endHash = hashWorld(w);
        return h.finish(w, events);
    };
    uint64_t baseEnd = 0, blipEnd = 0;
    const uint64_t base = run(1, {"level1"}, false, &baseEnd);
    EXPECT_EQ(run(1, {"level1"}, false), base);
    EXPECT_NE(run(1, {"level1", "level2"}, false), base) << "one more event";
    EXPECT_NE(run(2, {"level1"}, false), base) << "another seed";
    EXPECT_NE(run(1, {"level1"}, true, &blipEnd), base) << "a difference in the middle of the run only";
    EXPECT_EQ(blipEnd, baseEnd);
}

}  // namespace

ENGINE_COMPONENT(HashProbe)
