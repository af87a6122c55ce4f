// Scene and prefab files: what a good file builds, and one clear message for every bad one with
// nothing of it built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/scene_loader.h"

using namespace engine;

namespace {

// Loads scenes through a World and also passes scene and prefab text straight to the loader,
// checking both the objects built and the messages given. A probe component writes to two shared
// lists as its callbacks run: one note per creation, one name per start. The fixture empties both
// lists before a test and gives the world its loader. A test then loads at once or queues a load,
// runs frames to let starts and queued loads happen, and compares the lists, the live objects and
// the captured log with what it expects.
struct CreationNote {
    std::string object, lookFor;
    bool found;
    bool otherResolved;
};
std::vector<CreationNote> gCreated;
// Names are appended in the order the starts run, and an object with two probes appears twice.
std::vector<std::string> gStarted;

// At creation it looks up the object named in lookFor and notes whether it exists already.
class CoreLoaderProbe : public Component {
public:
    std::string lookFor;
    float speed = 0;
    // The 32-bit type sets the limits the bad-file table relies on: 3000000000 is past 2147483647
    // and so out of range, while 1.5 is refused as not whole.
    int32_t count = 0;
    ObjectRef other;
    std::vector<ObjectRef> list;
    void onCreate() override {
        // An empty lookFor skips the lookup and notes false, as for a probe that was given no name
        // to look for.
        bool found = !lookFor.empty() && world().find(lookFor);
        // other.alive() is sampled here, inside the callback, because a reference resolved later
        // would look the same to a test that checks after the load.
        gCreated.push_back({object().name(), lookFor, found, other.alive()});
    }
    void onStart() override { gStarted.push_back(object().name()); }
    static void describe(Describe<CoreLoaderProbe>& d) {
        // These strings are the keys that the JSON in the tests below uses, so renaming one breaks
        // those texts and the paths expected in their messages.
        d.field("lookFor", &CoreLoaderProbe::lookFor)
            .field("speed", &CoreLoaderProbe::speed)
            .field("count", &CoreLoaderProbe::count)
            .field("other", &CoreLoaderProbe::other)
            .field("list", &CoreLoaderProbe::list);
    }
};
ENGINE_COMPONENT(CoreLoaderProbe)

class CoreLoader : public ::testing::Test {
protected:
    void SetUp() override {
        gCreated.clear();
        gStarted.clear();
        w.setSceneProvider(&loader);
    }
    // The macro has to be a string literal, since it is joined to "/core" at compile time.
    SceneLoader loader{AssetPaths({ARROWSTAND_TEST_FIXTURES "/core"})};
    // Declared after the loader and so destroyed before it: the world is given a pointer to the
    // loader and must not outlive it.
    World w;
    LogCapture log;
};

// Gives the first note of that name, or null when the object was never created. The pointer goes
// into gCreated, so a later creation can invalidate it; use it before loading or instantiating
// anything more.
const CreationNote* noteFor(const std::string& name) {
    for (const auto& n : gCreated)
        if (n.object == name) return &n;
    return nullptr;
}

}  // namespace

TEST_F(CoreLoader, SceneIsWholeBeforeAnyCreationCallback) {
    ASSERT_TRUE(w.loadSceneNow("core_good")) << loader.lastError();
    EXPECT_EQ(w.sceneName(), "core_good");
    // "first" looks up "last", which comes later in the file; the prefab copy looks up its child.
    for (const char* name : {"first", "last", "placedThing", "Service"}) {
        const CreationNote* n = noteFor(name);
        // Stops the test here, because the next line reads through the pointer.
        ASSERT_NE(n, nullptr) << name;
        EXPECT_TRUE(n->found) << name << " looked for " << n->lookFor;
    }
    // The reference in "first" points forward to an object later in the file, so it can be alive
    // here only if references are filled in before the callbacks run.
    EXPECT_TRUE(noteFor("first")->otherResolved);
    EXPECT_TRUE(noteFor("last")->otherResolved);
    EXPECT_EQ(noteFor("hidden"), nullptr);  // inactive: created when it is switched on
    EXPECT_TRUE(gStarted.empty());          // starts come with the first frame
    w.frame(1.f / 60);
    EXPECT_EQ(gStarted.size(), 4u);  // first, placedThing, Service, last (not hidden, not the template)

    ObjectRef first = w.find("first");
    auto* p = first.getComponent<CoreLoaderProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, -3);
    EXPECT_EQ(p->other, w.find("last"));
    // The three entries cover three kinds of reference: the object itself, none, and a prefab used
    // as a template.
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0], first);
    EXPECT_TRUE(p->list[1].isNone());
    // A prefab used as a template is an inactive object that lookups do not find; copies are live.
    ObjectRef templ = p->list[2];
    ASSERT_TRUE(templ.alive());
    EXPECT_FALSE(templ.activeInHierarchy());
    ObjectRef copy = w.instantiate(templ, {5, 0, 0}, {});
    EXPECT_TRUE(copy.activeInHierarchy());
    // The copy's reference must lead to its own child, not to the template's child, so references
    // inside a prefab are remapped for the copy.
    EXPECT_EQ(copy.getComponent<CoreLoaderProbe>()->other, copy.child(0));

    ObjectRef placed = w.find("placedThing");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed.position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(placed.getComponent<CoreLoaderProbe>()->other, placed.child(0));
    ObjectRef last = w.find("last");
    EXPECT_EQ(last.tag(), "Enemy");
    EXPECT_EQ(last.layer(), 10);
    EXPECT_NEAR(last.eulerAngles().z, 180.f, 1e-3f);
    EXPECT_EQ(last.getComponent<CoreLoaderProbe>()->other, placed);
}

TEST_F(CoreLoader, SceneLoadReplacesAllButSurvivorsAndOldHandlesTestAsNone) {
    ASSERT_TRUE(w.loadSceneNow("core_good"));
    w.frame(1.f / 60);
    ObjectRef service = w.find("Service");
    ObjectRef first = w.find("first");
    // This raw pointer is used again after the scene change, which works because its object
    // survives the load.
    auto* bridge = service.getComponent<CoreLoaderProbe>();
    bridge->other = first;  // a survivor holding a handle into the old scene
    // Taken before the load, since "first" is gone afterwards and its list can no longer be
    // reached.
    ObjectRef templ = first.getComponent<CoreLoaderProbe>()->list[2];
    // A second probe on the survivor; the count of 2 at the end shows that the load neither
    // dropped nor doubled its components.
    service.addComponent<CoreLoaderProbe>();
    w.loadScene("core_other");
    EXPECT_TRUE(first.alive());  // until the end of the frame
    w.frame(1.f / 60);
    EXPECT_EQ(w.sceneName(), "core_other");
    // Counts the immediate load and the queued one.
    EXPECT_EQ(w.sceneLoads(), 2u);
    EXPECT_TRUE(service.alive());
    EXPECT_EQ(w.find("Service"), service);
    EXPECT_FALSE(first.alive());
    EXPECT_FALSE(templ.alive());
    // Nobody reset this field: a handle whose object was destroyed tests as none by itself.
    EXPECT_TRUE(bridge->other.isNone());
    EXPECT_FALSE(w.find("last"));
    EXPECT_TRUE(noteFor("other")->found);  // the survivor is there for the new scene
    EXPECT_EQ(service.getComponentsInChildren<CoreLoaderProbe>().size(), 2u);
}

TEST_F(CoreLoader, ASceneIsDrawnOnlyOnceItsComponentsHaveStarted) {
    // Looks at the world afresh on each call. Inactive objects are skipped because they do not
    // start, and a world without probes would give true.
    auto allStarted = [&] {
        for (Component* c : w.componentsOf<CoreLoaderProbe>())
            if (c->object().activeInHierarchy() && !c->started()) return false;
        return true;
    };
    ASSERT_TRUE(w.loadSceneNow("core_good"));
    EXPECT_FALSE(w.readyToDraw());
    w.frame(1.f / 60);
    EXPECT_TRUE(w.readyToDraw());
    EXPECT_TRUE(allStarted());
    // A load asked in a frame takes effect at its end; that frame is not drawn, the next one is.
    w.loadScene("core_other");
    w.frame(1.f / 60);
    ASSERT_EQ(w.sceneName(), "core_other");
    // Being false also proves that the new scene has an active probe still waiting, so the true
    // result after the next frame is not an empty one.
    EXPECT_FALSE(allStarted());
    EXPECT_FALSE(w.readyToDraw());
    w.frame(1.f / 60);
    EXPECT_TRUE(allStarted());
    EXPECT_TRUE(w.readyToDraw());
    // A load that fails leaves the scene on screen as it was.
    w.loadScene("no_such_scene");
    w.frame(1.f / 60);
    EXPECT_TRUE(w.readyToDraw());
}

TEST_F(CoreLoader, BadSceneFailsWholeAndTheOldSceneStays) {
    ASSERT_TRUE(w.loadSceneNow("core_other"));
    size_t before = w.objectCount();
    // Loading core_other left notes of its own, which would spoil the check that a bad scene
    // creates nothing.
    gCreated.clear();
    for (const char* bad : {"core_bad_late", "core_missing_prefab", "core_loop", "no_such_scene"}) {
        // Cleared per scene so that exactly one line can be demanded from each failure.
        log.clear();
        EXPECT_FALSE(w.loadSceneNow(bad)) << bad;
        EXPECT_EQ(w.sceneName(), "core_other") << bad;
        EXPECT_EQ(w.objectCount(), before) << bad;
        EXPECT_TRUE(gCreated.empty()) << bad;
        ASSERT_EQ(log.lines().size(), 1u) << bad;
        EXPECT_NE(log.lines()[0].find(bad), std::string::npos) << log.lines()[0];
    }
    // The same through a load asked in a frame: nothing changes. The world keeps the first
    // failure for the platform, which stops the game there and shows it.
    w.loadScene("core_bad_late");
    w.frame(1.f / 60);
    EXPECT_EQ(w.sceneName(), "core_other");
    EXPECT_TRUE(w.find("other"));
    EXPECT_NE(w.loadFailure().find("core_bad_late"), std::string::npos) << w.loadFailure();
    // Indexes in these paths count from 0: the second top-level object, its first child, that
    // child's first component. The fault lies deep in the file, after other objects have been
    // read.
    EXPECT_NE(w.loadFailure().find("/objects/1/children/0/components/0/speed"), std::string::npos);
}

// Runs the texts through check without loading a scene. A new kind of error needs just another row
// in the table.
TEST_F(CoreLoader, EveryBadFileGivesOneMessageNamingTheFileAndThePlace) {
    struct Case {
        const char* what;
        const char* text;
        bool prefab;
        // Every one of these pieces must occur in the message. Lines and columns count from 1,
        // unlike path indexes: in the syntax error row, the third line has four spaces, the first
        // comma is at column 17 and the unexpected second one at column 18.
        std::vector<const char*> expected;
    } cases[] = {
        {"syntax error",
         "{\n  \"objects\": [\n    {\"name\": \"a\",,}\n  ]\n}",
         false,
         {"scenes/t.json", "line 3, column 18", "syntax error"}},
        {"truncated", "{\"objects\": [", false, {"scenes/t.json", "line 1", "syntax error"}},
        {"unknown component",
         R"({"objects": [{"name": "a", "components": [{"type": "NoSuchThing"}]}]})",
         false,
         {"scenes/t.json", "/objects/0/components/0", "unknown component 'NoSuchThing'"}},
        {"unknown field",
         R"({"objects": [{"name": "a", "components": [{"type": "CoreLoaderProbe", "sped": 1}]}]})",
         false,
         {"/objects/0/components/0/sped", "unknown field 'sped'"}},
        {"unknown key", R"({"objects": [{"name": "a", "colour": 1}]})", false, {"/objects/0/colour", "unknown key"}},
        {"wrong type",
         R"({"objects": [{"name": "a"}, {"name": "b", "components": [{"type": "CoreLoaderProbe", "count": 1.5}]}]})",
         false,
         {"/objects/1/components/0/count", "expected a whole number"}},
        {"wrong type in list",
         R"({"objects": [{"name": "a", "components": [{"type": "CoreLoaderProbe", "list": [null, 3]}]}]})",
         false,
         {"/objects/0/components/0/list/1", "expected {\"ref\": id}"}},
        {"out of range",
         R"({"objects": [{"name": "a", "components": [{"type": "CoreLoaderProbe", "count": 3000000000}]}]})",
         false,
         {"/objects/0/components/0/count", "out of range"}},
        {"bad position", R"({"objects": [{"name": "a", "position": [1, "x", 0]}]})", false, {"/objects/0/position/1"}},
        {"dangling reference",
         R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "CoreLoaderProbe", "other": {"ref": "ghost"}}]}]}]})",
         false,
         {"scenes/t.json", "/objects/0/children/0/components/0/other", "unknown id 'ghost'"}},
        {"duplicate id",
         R"({"objects": [{"id": "x", "name": "a"}, {"id": "x", "name": "b"}]})",
         false,
         {"/objects/1/id", "duplicate id 'x'"}},
        {"missing prefab",
         R"({"objects": [{"name": "a"}, {"instance": "core/nowhere"}]})",
         false,
         {"scenes/t.json", "/objects/1/instance", "missing prefab 'core/nowhere'"}},
        {"missing template prefab",
         R"({"objects": [{"name": "a", "components": [{"type": "CoreLoaderProbe", "other": {"prefab": "core/none"}}]}]})",
         false,
         {"/objects/0/components/0/other", "missing prefab 'core/none'"}},
        {"escaping prefab path",
         R"({"objects": [{"instance": "../../etc/passwd"}]})",
         false,
         {"/objects/0/instance", "bad prefab path"}},
        {"prefab contains itself",
         R"({"object": {"name": "s", "children": [{"instance": "core/t"}]}})",
         true,
         {"prefabs/core/t.json", "/object/children/0/instance", "contains itself"}},
        {"prefab loop through another",
         R"({"objects": [{"instance": "core/loop_a"}]})",
         false,
         {"prefabs/core/loop_b.json", "/object/children/1/instance", "contains itself",
          "prefabs/core/loop_a.json -> prefabs/core/loop_b.json -> prefabs/core/loop_a.json"}},
        {"not an object", "[1, 2]", false, {"scenes/t.json", "expected an object"}},
        {"prefab without object", R"({"objects": []})", true, {"prefabs/core/t.json", "needs \"object\""}},
    };
    for (const Case& c : cases) {
        // The name matters beyond the message: the prefab text that instances core/t contains
        // itself only because it is checked under the name prefabs/core/t.json.
        std::string file = c.prefab ? "prefabs/core/t.json" : "scenes/t.json";
        auto err = loader.check(c.text, file, c.prefab);
        // Names the row and stops, as the lines below read the message.
        ASSERT_TRUE(err.has_value()) << c.what;
        EXPECT_EQ(err->find('\n'), std::string::npos) << c.what << ": " << *err;
        for (const char* e : c.expected) EXPECT_NE(err->find(e), std::string::npos) << c.what << ": " << *err;
    }
    // The counterpart to the table: a good text gives no error, so a check that refused everything
    // would fail here.
    EXPECT_FALSE(loader.check(R"({"objects": [{"instance": "core/thing"}]})", "scenes/t.json", false).has_value());
}

TEST_F(CoreLoader, DeepNestingIsRefusedNotWalked) {
    std::string text = R"({"objects": [)";
    // Each turn opens an object and an array, so with the outer pair the text is 10002 levels
    // deep. The next loop closes them in matching order, which keeps the JSON well formed and
    // leaves depth as its fault.
    for (int i = 0; i < 5000; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < 5000; ++i) text += "]}";
    text += "]}";
    auto err = loader.check(text, "scenes/deep.json", false);
    ASSERT_TRUE(err.has_value());
    // Asking for this word makes sure the refusal is about depth and not some other error.
    EXPECT_NE(err->find("nested"), std::string::npos) << *err;
}
