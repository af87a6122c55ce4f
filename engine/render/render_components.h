// What the renderer draws: cameras, sprites, texts, and screen-space rectangles.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

// A camera. The main camera (main = true) is what the game's pointer rays and world points use.
// Perspective: the field lies at z 0, the camera at negative z looking along +z.
// Orthographic: orthoSize is half the visible height in scene units.
class Camera : public Component {
public:
    bool main = true;
    bool orthographic = false;
    float fieldOfView = 60.f;  // vertical, degrees
    // The least horizontal angle, degrees (0: none). On a screen too narrow for it at
    // fieldOfView the vertical angle grows, so that every shape shows at least this much.
    float horizontalFieldOfView = 0.f;
    float orthoSize = 5.f;
    float nearPlane = 0.3f;
    float farPlane = 1000.f;
    Color background{0.4f, 0.6f, 0.9f, 1.f};

    void onCreate() override;
    // The tangent of half the vertical angle of a perspective view on a screen of this aspect
    // (width / height): fieldOfView, or wider where horizontalFieldOfView asks for it.
    float tanHalfHeight(float aspect) const;
    // The same for the current screen.
    float tanHalfHeight() const;
    // Screen point in pixels (origin bottom-left) to a ray in world space.
    void screenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const;
    // Screen point to a world point at depth (distance along the view axis) from the camera.
    Vec3 screenToWorldPoint(Vec2 screen, float depth = 0.f) const;
    // World point to screen pixels (origin bottom-left); z of the result is the view depth.
    Vec3 worldToScreenPoint(Vec3 world) const;

    static void describe(Describe<Camera>& d) {
        d.field("main", &Camera::main)
            .field("orthographic", &Camera::orthographic)
            .field("fieldOfView", &Camera::fieldOfView)
            .field("horizontalFieldOfView", &Camera::horizontalFieldOfView)
            .field("orthoSize", &Camera::orthoSize)
            .field("nearPlane", &Camera::nearPlane)
            .field("farPlane", &Camera::farPlane)
            .field("background", &Camera::background);
    }

private:
    // The tangents of the two half angles as last worked out: the view is asked for many times
    // a frame (each HUD anchor, each text kept at its size on the screen), its angles hardly
    // ever change, and a tangent costs more than the rest of a projection.
    struct HalfTangent {
        float degrees = -1.f, tangent = 0.f;
        float of(float angle) {
            if (angle != degrees) {
                degrees = angle;
                tangent = std::tan(angle * 0.5f * kDegToRad);
            }
            return tangent;
        }
    };
    mutable HalfTangent vertical_, horizontal_;
};

enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2 };

// A sprite from the atlas. size 0 means the sprite's own size (atlas pixels / kPixelsPerUnit);
// on a screen-space layer it means the object's UiRect size, or else the sprite's pixels. With
// only one of width and height 0, the other follows from the sprite's proportions.
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;
    int32_t order = 0;  // drawing order: higher draws later (in front)
    Vec2 size;          // scene units; 0 takes the sprite's own size
    Vec2 pivot{0.5f, 0.5f};

    static void describe(Describe<SpriteRenderer>& d) {
        d.field("sprite", &SpriteRenderer::sprite)
            .field("color", &SpriteRenderer::color)
            .field("flipX", &SpriteRenderer::flipX)
            .field("flipY", &SpriteRenderer::flipY)
            .field("order", &SpriteRenderer::order)
            .field("size", &SpriteRenderer::size)
            .field("pivot", &SpriteRenderer::pivot);
    }
};

// A text. size is the line height in scene units (pixels on a screen-space layer); lines break
// at '\n', and at spaces where a line would be wider than wrapWidth (0: only at '\n').
// For texts drawn over the field or a picture: an outline around the letters and a plate behind
// the lines, both drawn with the text itself (alpha 0: none). Their widths are fractions of the
// line height.
class Text : public Component {
public:
    std::string text;
    Color color;
    float size = 1.f;
    int32_t align = int32_t(TextAlign::Center);
    int32_t order = 0;
    float wrapWidth = 0.f;
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0.08f;
    Color backing{0, 0, 0, 0};
    Vec2 backingPadding{0.35f, 0.1f};  // beyond the letters (x) and the lines (y)

    static void describe(Describe<Text>& d) {
        d.field("text", &Text::text)
            .field("color", &Text::color)
            .field("size", &Text::size)
            .field("align", &Text::align)
            .field("order", &Text::order)
            .field("wrapWidth", &Text::wrapWidth)
            .field("outline", &Text::outline)
            .field("outlineWidth", &Text::outlineWidth)
            .field("backing", &Text::backing)
            .field("backingPadding", &Text::backingPadding);
    }
};

// Marks a root whose subtree is drawn in screen space, origin at the bottom-left corner of the
// screen. With referenceHeight 0 one scene unit is one pixel. With referenceHeight set, one unit
// is screen height / referenceHeight pixels, so that everything on the layer keeps its size
// relative to the screen's height on every screen (it is laid out for a screen that many units
// high); the root's local scale is kept at that ratio (world positions stay in pixels).
class ScreenLayer : public Component {
public:
    int32_t order = 100;  // layers draw over the world, in this order
    float referenceHeight = 0.f;

    // Pixels per unit of the layer on the world's screen now.
    float unit() const;
    // Sets the root's scale to unit() (done at creation and whenever the screen changes).
    void fit();
    void onCreate() override { fit(); }
    static void describe(Describe<ScreenLayer>& d) {
        d.field("order", &ScreenLayer::order).field("referenceHeight", &ScreenLayer::referenceHeight);
    }
};

// A rectangle on a screen-space layer. Its object's position follows from the anchor (a point
// of the parent rectangle, or of the screen, 0..1) plus anchoredPosition; size and
// anchoredPosition are in the layer's units. Anchored to the screen, a rectangle keeps to the
// part of it clear of a notch or rounded corners (World::safeArea) unless safeArea is false
// (a backdrop that covers the whole screen).
class UiRect : public Component {
public:
    Vec2 size{100, 100};
    Vec2 anchor{0, 0};
    Vec2 anchoredPosition;
    Vec2 pivot{0.5f, 0.5f};
    bool safeArea = true;

    // Places the object from anchor, anchoredPosition and the screen size.
    void layout();
    // Whether a screen point (pixels) lies on the rectangle.
    bool contains(Vec2 screenPoint) const;
    // The rectangle on the screen, in pixels: its lower-left corner and its size.
    void screenRect(Vec2& lowerLeft, Vec2& extent) const;
    void onCreate() override { layout(); }

    static void describe(Describe<UiRect>& d) {
        d.field("size", &UiRect::size)
            .field("anchor", &UiRect::anchor)
            .field("anchoredPosition", &UiRect::anchoredPosition)
            .field("pivot", &UiRect::pivot)
            .field("safeArea", &UiRect::safeArea);
    }
};

// The screen-space layer at the root of the object's tree, if it is on one.
ScreenLayer* screenLayerOf(ObjectRef object);
// Pixels per unit of the screen-space layer the object is on (1 off a scaled layer).
float screenLayerUnit(ObjectRef object);
// Where an object shows on the screen, in pixels (origin bottom-left): its place on its screen
// layer, or its position seen through the main camera. False when it is missing or off screen.
bool screenPointOf(const World& world, ObjectRef o, Vec2& at);
// The screen rectangle (pixels, origin bottom-left) that a sprite with a set size covers: its
// corners on its screen layer, or seen through the main camera. False for a missing object, a
// sprite of its own size, or one behind the camera.
bool screenRectOf(const World& world, const SpriteRenderer& sprite, Vec2& lowerLeft, Vec2& upperRight);

// Lays every scaled screen layer and rectangle of the world out again for the screen's size and
// safe area now (parents before children).
void layOutScreen(World& world);
// From now on the world lays its screen out again at the start of the first frame after the
// screen's size or safe area changed from what it is now, before any of the frame's work reads a
// rectangle (a window or page that changes size, and the replay of such a session, which draws
// nothing). Drawing then leaves the layout alone: what the game sees never depends on whether a
// frame was drawn. Without it, drawing lays the screen out when it finds the screen changed.
void followScreenChanges(World& world);
bool followsScreenChanges(const World& world);

// Scene units per atlas pixel for sprites drawn at their own size.
inline constexpr float kPixelsPerUnit = 64.f;

}  // namespace engine
