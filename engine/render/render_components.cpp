/*
 * Converts between screen pixels and world space for cameras, and places screen-space rectangles
 * in pixels. Camera conversions start from the same view axes and half-angle tangent, so a point
 * projected and cast back agrees. Rectangles take their place from a parent rectangle or the
 * screen, which is why layout has to run from the root downwards. A world part can compare the
 * screen with its last known state as a frame starts and lay everything out again when it differs.
 */
#include "engine/render/render_components.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"

namespace engine {

ENGINE_COMPONENT(Camera)
ENGINE_COMPONENT(SpriteRenderer)
ENGINE_COMPONENT(Text)
ENGINE_COMPONENT(ScreenLayer)
ENGINE_COMPONENT(UiRect)

void Camera::onCreate() {
    if (main) world().setMainCamera(object());
}

// Returns the larger of two tangents. With both angles at 60 degrees and aspect 0.5, the vertical
// one gives 0.577 and the horizontal one 0.577 / 0.5 = 1.155, so the view grows taller until the
// width fits. Angles of 180 or more are ignored, as half of them has no usable tangent.
float Camera::tanHalfHeight(float aspect) const {
    float t = vertical_.of(fieldOfView);
    if (horizontalFieldOfView > 0.f && horizontalFieldOfView < 180.f && aspect > 0.f) {
        const float fit = horizontal_.of(horizontalFieldOfView) / aspect;
        if (fit > t) t = fit;
    }
    return t;
}

float Camera::tanHalfHeight() const {
    Vec2 s = world().screenSize();
    return tanHalfHeight(s.y > 0 ? s.x / s.y : 1.f);
}

}  // namespace engine

namespace engine {

namespace {
struct View {
    Vec3 pos, right, up, forward;
    float aspect, tanHalf;
};
View viewOf(const Camera& c) {
    ObjectRef o = c.object();
    Quat q = o.rotation();
    Vec2 s = c.world().screenSize();
    float aspect = s.y > 0 ? s.x / s.y : 1.f;
    return {o.position(), q.rotate({1, 0, 0}),    q.rotate({0, 1, 0}), q.rotate({0, 0, 1}),
            aspect,       c.tanHalfHeight(aspect)};
}
// Maps pixels to -1..1 across the screen, y up: x 480 on a width of 1920 gives -0.5. A screen
// without size gives 0, the centre, instead of a division by zero.
Vec2 ndcOf(const World& w, Vec2 screen) {
    Vec2 s = const_cast<World&>(w).screenSize();
    return {s.x > 0 ? 2.f * screen.x / s.x - 1.f : 0.f, s.y > 0 ? 2.f * screen.y / s.y - 1.f : 0.f};
}
}  // namespace

void Camera::screenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const {
    View v = viewOf(*this);
    Vec2 n = ndcOf(world(), screen);
    if (orthographic) {
        origin = v.pos + v.right * (n.x * orthoSize * v.aspect) + v.up * (n.y * orthoSize);
        direction = v.forward;
    } else {
        origin = v.pos;
        // Normalized here because callers get a direction; screenToWorldPoint leaves the same sum
        // unnormalized so that depth counts along the view axis and not along the slanted ray.
        direction = (v.forward + v.right * (n.x * v.tanHalf * v.aspect) + v.up * (n.y * v.tanHalf)).normalized();
    }
}

Vec3 Camera::screenToWorldPoint(Vec2 screen, float depth) const {
    View v = viewOf(*this);
    Vec2 n = ndcOf(world(), screen);
    if (orthographic)
        return v.pos + v.right * (n.x * orthoSize * v.aspect) + v.up * (n.y * orthoSize) + v.forward * depth;
    return v.pos + (v.forward + v.right * (n.x * v.tanHalf * v.aspect) + v.up * (n.y * v.tanHalf)) * depth;
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    View v = viewOf(*this);
    Vec3 d = p - v.pos;
    float z = dot(d, v.forward);
    float nx, ny;
    if (orthographic) {
        nx = dot(d, v.right) / (orthoSize * v.aspect);
        ny = dot(d, v.up) / orthoSize;
    } else {
        // Keeps the division finite for a point in the camera's own plane. The result still
        // carries the true z, which callers test to reject points at or behind the camera.
        float zz = z != 0 ? z : 1e-6f;
        nx = dot(d, v.right) / (zz * v.tanHalf * v.aspect);
        ny = dot(d, v.up) / (zz * v.tanHalf);
    }
    Vec2 s = world().screenSize();
    return {(nx + 1.f) * 0.5f * s.x, (ny + 1.f) * 0.5f * s.y, z};
}

// A screen 1080 high with referenceHeight 720 gives 1.5 pixels per unit. A screen without height
// yet gives 1, so the root is never scaled to zero.
float ScreenLayer::unit() const {
    if (referenceHeight <= 0.f) return 1.f;
    float h = world().screenSize().y;
    return h > 0.f ? h / referenceHeight : 1.f;
}

void ScreenLayer::fit() {
    if (referenceHeight <= 0.f) return;
    float u = unit();
    object().setLocalScale({u, u, 1.f});
}

// Climbs to the topmost object and looks only there, so a layer placed lower in the tree is not
// found.
ScreenLayer* screenLayerOf(ObjectRef o) {
    ObjectRef root = o;
    for (ObjectRef p = o.parent(); p; p = p.parent()) root = p;
    return root.getComponent<ScreenLayer>();
}

float screenLayerUnit(ObjectRef o) {
    const ScreenLayer* layer = screenLayerOf(o);
    return layer ? layer->unit() : 1.f;
}

namespace {
// The screen the layout was made for, checked as each frame starts.
struct ScreenFollower : WorldPart {
    Vec2 screen;
    ScreenInsets insets;
    void frameStarts(World& world) override {
        // The new state is stored before the layout runs, so an unchanged screen costs only this
        // comparison on later frames.
        if (world.screenSize() == screen && world.safeArea() == insets) return;
        screen = world.screenSize();
        insets = world.safeArea();
        layOutScreen(world);
    }
};

}  // namespace

// Works in two passes: root scales first, then a depth-first walk over each tree with an explicit
// stack. A rectangle reads its parent's position, so a child visited first would settle on the
// parent's old place.
void layOutScreen(World& world) {
    const ComponentType* rectT = &ComponentRegistry::typeOf<UiRect>();
    for (ObjectRef root : world.roots())
        if (ScreenLayer* layer = root.getComponent<ScreenLayer>()) layer->fit();
    std::vector<uint32_t> stack;
    for (ObjectRef root : world.roots()) {
        stack.push_back(root.id().index);
        while (!stack.empty()) {
            uint32_t i = stack.back();
            stack.pop_back();
            const World::ObjectInfo& d = world.info(world.ref(i).id());
            // Skipping before the children are pushed leaves out the asset's whole subtree.
            if (world.isAsset(world.ref(i).id())) continue;
            for (ComponentId cid : d.components)
                if (Component* c = world.component(cid); c && &c->type() == rectT) static_cast<UiRect*>(c)->layout();
            // Parents before children: push children in reverse so they are visited in order.
            for (auto it = d.children.rbegin(); it != d.children.rend(); ++it) stack.push_back(*it);
        }
    }
}

// Calling it again reuses the existing part and only takes the current screen as the new baseline;
// no layout happens here.
void followScreenChanges(World& world) {
    ScreenFollower* f = world.part<ScreenFollower>();
    if (!f) f = &static_cast<ScreenFollower&>(world.addPart(std::make_unique<ScreenFollower>()));
    f->screen = world.screenSize();
    f->insets = world.safeArea();
}

bool followsScreenChanges(const World& world) {
    return world.part<ScreenFollower>() != nullptr;
}

void UiRect::layout() {
    ObjectRef o = object();
    // The layer's scale first: the position below is set in pixels through it.
    ScreenLayer* layer = screenLayerOf(o);
    if (layer) layer->fit();
    const float u = layer ? layer->unit() : 1.f;
    Vec2 base{0, 0}, extent = world().screenSize();
    bool onRect = false;
    if (ObjectRef parent = o.parent()) {
        if (const UiRect* pr = parent.getComponent<UiRect>()) {
            Vec2 corner, size;
            pr->screenRect(corner, size);
            base = corner;
            extent = size;
            onRect = true;
        }
    }
    // Only a rectangle without a parent rectangle applies the insets itself; a child inherits them
    // through its parent's corner, and applying them again would shift it twice.
    if (!onRect && safeArea) {
        ScreenInsets in = world().safeArea();
        base = {in.left, in.bottom};
        extent = {extent.x - in.left - in.right, extent.y - in.bottom - in.top};
    }
    Vec3 cur = o.position();
    // With unit 1.5 on a 1920 x 1080 screen without insets, anchor (1, 0) and anchoredPosition
    // (-50, 40) give x 1920 - 75 = 1845 and y 60. The depth z is kept.
    o.setPosition({base.x + anchor.x * extent.x + anchoredPosition.x * u,
                   base.y + anchor.y * extent.y + anchoredPosition.y * u, cur.z});
}

// The object's position is where the pivot sits. A 200 x 100 rectangle at unit 1.5 covers 300 x
// 150 pixels, and a centred pivot puts its corner 150 left of and 75 below the position. The
// object's own rotation and scale are not considered.
void UiRect::screenRect(Vec2& lowerLeft, Vec2& extent) const {
    const float u = screenLayerUnit(object());
    Vec3 c = object().position();
    extent = {size.x * u, size.y * u};
    lowerLeft = {c.x - pivot.x * extent.x, c.y - pivot.y * extent.y};
}

bool UiRect::contains(Vec2 p) const {
    Vec2 corner, extent;
    screenRect(corner, extent);
    return p.x >= corner.x && p.x <= corner.x + extent.x && p.y >= corner.y && p.y <= corner.y + extent.y;
}

bool screenRectOf(const World& world, const SpriteRenderer& sprite, Vec2& lowerLeft, Vec2& upperRight) {
    ObjectRef o = sprite.object();
    Vec2 size = sprite.size;
    if (!o || size.x <= 0 || size.y <= 0) return false;
    const Camera* cam = nullptr;
    if (!screenLayerOf(o)) {
        ObjectRef camObj = world.mainCamera();
        cam = camObj ? camObj.getComponent<Camera>() : nullptr;
        if (!cam) return false;
    }
    float x0 = -sprite.pivot.x * size.x, y0 = -sprite.pivot.y * size.y;
    // Starts inside out so that the first corner replaces both bounds. For a rotated sprite the
    // result is the upright box around its four corners.
    lowerLeft = {1e30f, 1e30f};
    upperRight = {-1e30f, -1e30f};
    for (Vec2 c : {Vec2{x0, y0}, Vec2{x0 + size.x, y0}, Vec2{x0, y0 + size.y}, Vec2{x0 + size.x, y0 + size.y}}) {
        Vec3 p = o.transformPoint({c.x, c.y, 0});
        if (cam) {
            p = cam->worldToScreenPoint(p);
            // One corner at or behind the camera rejects the whole sprite, because its projection
            // would land mirrored and spoil the box.
            if (p.z <= 0) return false;
        }
        lowerLeft = {std::min(lowerLeft.x, p.x), std::min(lowerLeft.y, p.y)};
        upperRight = {std::max(upperRight.x, p.x), std::max(upperRight.y, p.y)};
    }
    return true;
}

// Leaves the output untouched when it returns false. The far edges are exclusive: on a width of
// 1920, x 1920 is already off screen.
bool screenPointOf(const World& world, ObjectRef o, Vec2& at) {
    if (!o) return false;
    Vec2 size = world.screenSize();
    auto onScreen = [&](Vec3 s) { return s.x >= 0 && s.y >= 0 && s.x < size.x && s.y < size.y; };
    // On a screen layer an object's world position is in screen pixels.
    if (screenLayerOf(o)) {
        Vec3 s = o.position();
        if (!onScreen(s)) return false;
        at = {s.x, s.y};
        return true;
    }
    ObjectRef cam = world.mainCamera();
    const Camera* c = cam ? cam.getComponent<Camera>() : nullptr;
    if (!c) return false;
    Vec3 s = c->worldToScreenPoint(o.position());
    if (s.z <= 0 || !onScreen(s)) return false;
    at = {s.x, s.y};
    return true;
}

}  // namespace engine
