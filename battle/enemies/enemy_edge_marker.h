// A marker at the screen's left edge for the enemies still out of sight, beyond it: shown while
// any are, with how many on its count text, larger and bolder the nearer the first of them is
// to walking into view. It stands on a screen layer, and is put away while the battle stands
// still (pause, death screen), when nothing walks in.
#pragma once

#include <string>

#include "battle/first_component.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

class EnemyEdgeMarker : public engine::Component {
public:
    std::string enemies = "Enemys";  // the parent of the spawned enemies, found by name
    engine::ObjectRef marker;        // what is shown and put away (a child of this layer)
    engine::ObjectRef count;         // the text that shows how many
    float reach = 0.6f;              // how far a figure reaches ahead of its root (scene units)
    float nearSeconds = 6.f;         // walking time to the screen's edge at which the marker starts to grow
    float nearScale = 1.3f;          // its scale when an enemy is about to walk into view
    float farAlpha = 0.6f;           // its plate's opacity for an enemy far out of sight

    void onUpdate(float dt) override;

    // The enemies out of sight in the last frame step, and the walking time of the nearest to the
    // edge (seconds; 0 without any).
    int hidden() const { return hidden_; }
    float nearestSeconds() const { return nearest_; }

    static void describe(engine::Describe<EnemyEdgeMarker>& d) {
        d.field("enemies", &EnemyEdgeMarker::enemies)
            .field("marker", &EnemyEdgeMarker::marker)
            .field("count", &EnemyEdgeMarker::count)
            .field("reach", &EnemyEdgeMarker::reach)
            .field("nearSeconds", &EnemyEdgeMarker::nearSeconds)
            .field("nearScale", &EnemyEdgeMarker::nearScale)
            .field("farAlpha", &EnemyEdgeMarker::farAlpha);
    }

private:
    void show(bool on);
    int hidden_ = 0;
    float nearest_ = 0.f;
    int shownCount_ = -1;
    engine::ObjectRef enemies_;
    FirstComponent<engine::Camera> camera_;
};
