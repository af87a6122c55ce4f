#include "battle/enemies/enemy_edge_marker.h"

#include <algorithm>
#include <string>

#include "battle/enemies/enemy.h"
#include "engine/core/world.h"
#include "engine/render/render_components.h"

using namespace engine;

ENGINE_COMPONENT(EnemyEdgeMarker)

namespace {
constexpr int32_t kDyingLayer = 9;
}

void EnemyEdgeMarker::onUpdate(float) {
    World& w = world();
    ObjectRef camObj = w.mainCamera();
    Camera* cam = camObj ? camera_.get(camObj) : nullptr;
    if (!enemies_) enemies_ = w.find(enemies);
    hidden_ = 0;
    nearest_ = 0.f;
    float nearest = nearSeconds;
    // A battle standing still brings nobody nearer; its covering screens must stay clear.
    if (cam && enemies_ && w.timeScale() > 0.f) {
        for (int i = 0, n = enemies_.childCount(); i < n; ++i) {
            ObjectRef e = enemies_.child(i);
            if (e.name() == "dead" || e.layer() == kDyingLayer || !e.activeInHierarchy()) continue;
            const Vec3 front = e.position() + Vec3{reach, 0, 0};
            const Vec3 s = cam->worldToScreenPoint(front);
            if (s.z <= 0.f || s.x >= 0.f) continue;  // in sight (or behind the camera)
            ++hidden_;
            // How long it walks to the screen's edge, at its own depth.
            const float gap = cam->screenToWorldPoint({0.f, s.y}, s.z).x - front.x;
            const Enemy* enemy = e.getComponent<Enemy>();
            if (enemy && enemy->speed > 0.f) nearest = std::min(nearest, gap / enemy->speed);
        }
    }
    show(hidden_ > 0);
    if (hidden_ == 0 || !marker) return;
    nearest_ = std::max(nearest, 0.f);

    const float closeness = nearSeconds > 0.f ? 1.f - std::clamp(nearest_ / nearSeconds, 0.f, 1.f) : 1.f;
    const float s = 1.f + (nearScale - 1.f) * closeness;
    marker.setLocalScale({s, s, 1.f});
    // The plate and arrow fade with distance; the count stays fully readable.
    const float alpha = farAlpha + (1.f - farAlpha) * closeness;
    for (SpriteRenderer* r : marker.getComponentsInChildren<SpriteRenderer>()) r->color.a = alpha;
    if (hidden_ != shownCount_) {
        shownCount_ = hidden_;
        if (Text* t = count ? count.getComponent<Text>() : nullptr) t->text = std::to_string(hidden_);
    }
}

void EnemyEdgeMarker::show(bool on) {
    if (marker && marker.activeSelf() != on) marker.setActive(on);
}
