/*
 * Builds a miniature battle in code, so tests can drive the hero, hub, camera and spawner without
 * loading a scene. The constructor fills the store, creates the objects and wires references
 * between them inside one beginBuild/endBuild pair. Tests then step frames, tap through the input
 * queue and read results from components or from the probes placed on message targets. The parts
 * chosen at construction decide which of the public object references are filled.
 */
#include "battle_fixture.h"

#include "engine/input/input.h"
#include "engine/store/store.h"

using namespace engine;

namespace battle_test {

ENGINE_COMPONENT(BattleProbe)

namespace {

// Empty components that only occupy a class name; they have no behaviour of their own.
struct StandInArrow : Component {};
struct StandInScaleDown : Component {};

void ensureClasses() {
    auto& reg = ComponentRegistry::instance();
    if (!reg.find("Arrow")) detail::registerComponent<StandInArrow>("Arrow");
    if (!reg.find("ScaleDown")) detail::registerComponent<StandInScaleDown>("ScaleDown");
}

// With the default empty parent the text object becomes a root, which is how the HUD texts are
// made when there is no camera.
ObjectRef textObject(World& w, const char* name, ObjectRef parent = {}) {
    ObjectRef o = w.create(name, parent);
    o.addComponent<Text>();
    return o;
}

// A hero with every object its controller names; the markers are found by name.
ObjectRef buildHero(World& w, const char* name, ObjectRef arrowTemplate, ObjectRef held, ObjectRef base) {
    ObjectRef hero = w.create(name);
    hero.setPosition({20, 0, 0});
    hero.addComponent<RigidBody>().useGravity = false;
    hero.addComponent<BoxCollider>().size = {1.5f, 4, 1};
    ObjectRef character = w.create("character", hero);
    ObjectRef head = w.create("head", character);
    ObjectRef hand = w.create("hand", character);
    ObjectRef hands = w.create("hands", hand);
    ObjectRef ray = w.create("RayArrow", hand);
    ObjectRef label = textObject(w, "HeroName", hero);
    ObjectRef bar = w.create("reload", hero);
    ObjectRef indicator = w.create("Indicator", bar);
    // The bound is inclusive: the markers run from Arrow1 to Arrow10, with no Arrow0.
    for (int i = 1; i <= 10; ++i) w.create("Arrow" + std::to_string(i), hero);
    auto& c = hero.addComponent<Controllers>();
    c.character = character;
    c.head = head;
    c.hand = hand;
    c.hands = hands;
    c.RayArrow = ray;
    c.HeroName = label;
    c.Indicator = indicator;
    c.w_arrow = arrowTemplate;
    // The controller gets the part that is active during a hold, and separately the fixed base.
    // Both heroes are given the same two objects, so they share one joystick.
    c.joyRight = held;
    c.joyRight2 = base;
    c.Speed = 10;
    c.dmg = 99;
    c.AtkSpeed = 7;
    return hero;
}

}  // namespace

// Stored values go in first, so whatever a component reads from the store while the world is built
// already reflects them. References for parts that are left out stay empty, and the accessors that
// dereference them must not be called then.
BattleWorld::BattleWorld(Parts parts, const StoreValues& stored) {
    ensureClasses();
    for (const auto& [k, v] : stored) w.store().set(k, v);
    w.setScreenSize({1280, 720});
    w.beginBuild();

    for (const char* s : {"arrow_fly", "arrow_hit", "enemy_death", "explosing", "cannon_shot"})
        w.create(s).addComponent<AudioSource>().clip = s;
    ObjectRef metrica = w.create("AppMetrica");
    (void)metrica;
    ObjectRef ads = w.create("ADS");
    ads.addComponent<BattleProbe>();
    ObjectRef ability = w.create("Ability");
    ability.addComponent<BattleProbe>();

    hub = w.create("_GameSystem");
    hub.addComponent<AudioSource>().clip = "click";
    auto& sys = hub.addComponent<SystemGame>();
    for (const char* t : {"hunter", "guard", "cannon"}) {
        ObjectRef templ = w.create(t);
        w.markAsset(templ);
        // The first letter picks the field: "hunter" goes to sys.hunter, "guard" to sys.guard, and
        // anything else to sys.cannon. A new name starting with h or g would overwrite one of
        // these.
        if (t[0] == 'h')
            sys.hunter = templ;
        else if (t[0] == 'g')
            sys.guard = templ;
        else
            sys.cannon = templ;
    }

    // The right joystick: base, knob and the part active while held (a child of the knob).
    ObjectRef joyRoot = w.create("Joysticks");
    w.create("JoystickLeft", joyRoot).addComponent<UiRect>();
    ObjectRef right = w.create("JoystickRight", joyRoot);
    right.addComponent<UiRect>().anchor = {1, 0};
    base = w.create("JoystickBase2", joyRoot);
    base.setPosition({1000, 200, 0});
    stick = w.create("Stick2", joyRoot);
    // The knob starts exactly on the base, so its initial offset is zero.
    stick.setPosition({1000, 200, 0});
    held = w.create("held", stick);
    // Inactive means the stick starts out released.
    held.setActive(false);

    arrowTemplate = w.create("arrow");
    arrowTemplate.addComponent<RigidBody>().useGravity = false;
    arrowTemplate.addComponent<BattleProbe>();
    w.markAsset(arrowTemplate);

    if (parts.hero) {
        hero = buildHero(w, "Hero", arrowTemplate, held, base);
        spareHero = buildHero(w, "HeroSpare", arrowTemplate, held, base);
    }

    if (parts.camera) {
        camera = w.create("Main Camera");
        camera.setPosition({0, 6, -23});
        camera.addComponent<Camera>();
        // If the hero part is off, spareHero is still empty here and the camera gets no
        // replacement.
        camera.addComponent<CameraMovement>().newhero = spareHero;
        ObjectRef hud = w.create("HUD", camera);
        hud.setLocalPosition({0, 0, 10});
        guiButtons = w.create("GUI_Buttons", hud);
        for (const char* t : {"t_gold", "t_levelcurrent", "t_cam"}) textObject(w, t, hud);
        deathBg = w.create("death_bg", hud);
        deathBg.setLocalPosition({990, 0, 0});
        afterDead = textObject(w, "text_afterdead", hud);
        afterDead.setLocalPosition({500, 0, 0});
    } else {
        // Without a camera these texts are roots, and death_bg and text_afterdead are not created,
        // so deathBg and afterDead stay empty.
        for (const char* t : {"t_gold", "t_levelcurrent", "t_cam"}) textObject(w, t);
        guiButtons = w.create("GUI_Buttons");
    }
    revive = w.create("Revive");
    // Without the camera nobody puts the spare hero aside.
    if (parts.hero && !parts.camera) spareHero.setActive(false);

    enemys = w.create("Enemys");
    if (parts.spawner) {
        spawner = w.create("MainGameRespawn");
        spawner.setPosition({-150, 0, 0});
        auto& r = spawner.addComponent<MainGameRespawn>();
        // Templates are pushed in name order, so index 0 holds enemy0 and index 11 holds enemy11.
        for (int i = 0; i < 12; ++i) {
            ObjectRef t = w.create("enemy" + std::to_string(i));
            w.markAsset(t);
            r.Enemy.push_back(t);
        }
        r.EffTextLevel = w.create("banner");
        r.EffTextLevel.addComponent<BattleProbe>();
        w.markAsset(r.EffTextLevel);
        r.flyingGold = w.create("bag");
        w.markAsset(r.flyingGold);
    }
    w.endBuild();
}

ObjectRef BattleWorld::button(const std::string& name, ObjectRef parent, Vec3 localPos) {
    ObjectRef b = w.create(name, parent);
    b.setTag("Button");
    b.setLayer(14);
    b.setLocalPosition(localPos);
    b.addComponent<BoxCollider>().size = {1, 1, 0.2f};
    return b;
}

void BattleWorld::tap(Vec2 screen) {
    // Each tap takes a fresh id, so two taps queued before the same frame remain separate touches,
    // for example 1 and 2.
    int64_t id = nextTouch_++;
    w.input().touchDown(id, screen);
    w.input().touchUp(id, screen);
}

Vec2 BattleWorld::screenOf(ObjectRef obj) const {
    // Needs a world built with the camera part, since the Camera pointer is used unchecked. The
    // depth in s.z is dropped.
    Vec3 s = w.mainCamera().getComponent<Camera>()->worldToScreenPoint(obj.position());
    return {s.x, s.y};
}

// Matches the start of the name, case-sensitively. The prefix "arrow" therefore also takes in the
// sound objects arrow_fly and arrow_hit, so counts need a prefix narrow enough to leave them out.
std::vector<ObjectRef> BattleWorld::rootsNamed(const std::string& prefix) const {
    std::vector<ObjectRef> out;
    for (ObjectRef r : w.roots())
        if (r.name().rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

}  // namespace battle_test
