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
    // The order is the seeding order the rest of the game expects. A key that is there already
    // is progress made before the first start was seeded (a start straight in a battle writes
    // gold and record): it is kept, never seeded over.
    const std::pair<const char*, int32_t> seeds[] = {{"FirstStarts", 1}, {"bow1", 1},   {"arrow1", 1}, {"bow", 1},
                                                     {"arrow", 1},       {"gold", 250}, {"record", 1}};
    for (const auto& [key, value] : seeds)
        if (!store.contains(key)) store.set(key, value);
    world().loadScene(kSceneTutorial);
}
