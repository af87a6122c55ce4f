#include "scene/pre_load_level.h"

#include "engine/store/store.h"
#include "scene/scene_names.h"

ENGINE_COMPONENT(PreLoadLevel)

void PreLoadLevel::onStart() {
    engine::Store& store = world().store();
    if (store.get("FirstStarts") != 0) {
        world().loadScene(kSceneMainMenu);
        return;
    }
    // The order is the seeding order the rest of the game expects.
    store.set("FirstStarts", 1);
    store.set("bow1", 1);
    store.set("arrow1", 1);
    store.set("bow", 1);
    store.set("arrow", 1);
    store.set("gold", 250);
    store.set("record", 1);
    world().loadScene(kSceneTutorial);
}
