#include "scene/run_services.h"

bool makeRunServices(engine::World& world, engine::SceneLoader& loader) {
    struct Service {
        const char* object;
        const char* prefab;
    };
    for (const Service& s : {Service{"AppMetrica", "services/app_metrica"}, Service{"ADS", "services/ads"}}) {
        if (world.find(s.object)) continue;
        // The loader has said what is wrong with the prefab.
        if (!loader.instantiatePrefab(world, s.prefab)) return false;
    }
    return true;
}
