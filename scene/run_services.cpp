#include "scene/run_services.h"

#include <string>

#include "engine/core/log.h"

bool makeRunServices(engine::World& world, engine::SceneLoader& loader) {
    struct Service {
        const char* object;
        const char* prefab;
    };
    bool made = true;
    for (const Service& s : {Service{"AppMetrica", "services/app_metrica"}, Service{"ADS", "services/ads"}}) {
        if (world.find(s.object)) continue;
        if (!loader.instantiatePrefab(world, s.prefab)) {
            engine::logError(std::string("cannot make the service ") + s.prefab + ": " + loader.lastError());
            made = false;
        }
    }
    return made;
}
