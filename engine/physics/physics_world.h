// The physics world: moves rigid bodies and reports trigger contacts, one step per frame.
//
// Each step (only when the frame time is above 0):
//   1. Every rigid body on an active object that is not kinematic gains gravity (if on), loses
//      speed to its drag (v *= 1 / (1 + drag * dt)) and moves its object by velocity * dt; the
//      object's children and their colliders follow. Kinematic bodies stay where code puts them.
//   2. The world shape of every enabled box and sphere collider on an active object is worked
//      out from its object's world matrix (boxes keep their z extent). A collider on a layer
//      that touches no layer at all is left out (ray casts and point queries still see it), and
//      so is one whose bounds are not finite.
//   3. Pairs of colliders that overlap, whose layers touch (physics::layersCollide) and of which
//      at least one is a trigger, are found layer pair by layer pair: the colliders of one layer
//      that lie within the other layer's bounds look up their neighbours among the other's
//      colliders, sorted into narrow buckets along x. Two colliders on the same object or below
//      the same rigid body never touch each other.
//   4. A pair that overlaps now but did not in the previous step has begun to touch. Each such
//      pair is reported once, until it separates (or one side is disabled, made inactive or
//      removed) and touches again.
//   5. The contacts that began are delivered after all of them are found, each to both sides:
//      the collider's own object and, when it differs, the object carrying the nearest rigid
//      body at or above it both receive onTrigger with the other side's collider. So a collider
//      on a child of a body reports to the child and to the body's object. Removals asked for
//      by a handler take effect at the end of the frame: every contact of this step still
//      reaches its handlers.
//      The contacts that began in one step are delivered in one fixed order, whatever the
//      positions and however the pairs were found: by the component slot of the pair's first
//      collider, then by that of its second, where a pair's first collider is the one in the
//      lower slot (ComponentId::index). Each contact reaches the first collider's side, then
//      the second's. So an arrow that touches two enemies in the same step hears first the
//      enemy whose collider has the lower slot.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {

class AssetPaths;

struct PhysicsStepStats {
    size_t bodies = 0;     // bodies that moved
    size_t colliders = 0;  // colliders that took part
    size_t overlaps = 0;   // touching pairs after the step
    size_t began = 0;      // pairs that began this step
};

class PhysicsWorld : public PhysicsStepper {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void step(World& world, float dt) override;
    const PhysicsStepStats& lastStep() const { return stats_; }
    // The acceleration of bodies that use gravity (kGravity on y unless set).
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) { gravity_ = g; }
    // Forgets every contact (the next step reports all overlaps as new).
    void reset();

    // The world shape of a box or sphere collider, as the step and the queries see it.
    struct Shape {
        enum Kind : uint8_t { Box, Sphere } kind = Box;
        bool aligned = true;  // a box whose sides lie along the world axes (a sphere always is)
        Vec3 center;
        Vec3 ext;      // half extents of the bounding box; a sphere's radius on every axis
        Vec3 side[3];  // a box that is not aligned: from its centre to the middle of three faces
        Vec3 lo() const { return center - ext; }
        Vec3 hi() const { return center + ext; }
        // A box's unit axes and its half extents along them.
        struct Frame {
            Vec3 axis[3];
            Vec3 half;
        };
        Frame frame() const;
    };
    // False when the collider is not a box or sphere collider.
    static bool worldShape(World& world, const Collider& c, Shape& out);

private:
    static constexpr uint32_t kNone = World::kNone;
    static constexpr ObjectId kUnknown{kNone, 0};  // a body not looked up yet

    // Bounds on x and y.
    static constexpr float kNoBound = std::numeric_limits<float>::infinity();
    struct Rect {
        float lox, loy, hix, hiy;
        // All four sides at once, one branch for the caller.
        bool meets(const Rect& o) const { return lox <= o.hix && o.lox <= hix && loy <= o.hiy && o.loy <= hiy; }
        Rect merged(const Rect& o) const {
            return {o.lox < lox ? o.lox : lox, o.loy < loy ? o.loy : loy, o.hix > hix ? o.hix : hix,
                    o.hiy > hiy ? o.hiy : hiy};
        }
    };
    // Where a collider of the step lies: its world shape's centre and the half extents of its bounds.
    struct Bounds {
        Vec3 center, ext;
        Rect rect() const { return {center.x - ext.x, center.y - ext.y, center.x + ext.x, center.y + ext.y}; }
    };
    // kTurned: a box not aligned with the world axes, whose sides are kept in turned_.
    enum : uint8_t { kBox = 1, kTrigger = 2, kRoot = 4, kTurned = 8 };
    // A layer's colliders sorted by the bucket along x in which their bounds begin. Those much
    // wider than the layer's mean are kept apart (a ground under many small colliders would
    // otherwise make every look-up scan the whole layer).
    struct Grid {
        uint64_t step = 0;                                      // the step it was built in
        float lo = 0;                                           // x where the first bucket begins
        float inv = 0;                                          // buckets per unit of x; 0: a single bucket
        uint32_t last = 0;                                      // the last bucket
        float reach = 0;                                        // at least the width of every bucketed collider
        uint32_t starts = 0;                                    // its buckets' starts: bucketStart_[starts ..]
        uint32_t first = 0, count = 0;                          // its bucketed colliders: entries_[first ..]
        uint32_t wideFirst = 0, wideCount = 0;                  // its wide colliders: wide_[wideFirst ..]
        Rect bounds{kNoBound, kNoBound, -kNoBound, -kNoBound};  // of all its colliders
        uint32_t bucketOf(float x) const;
    };
    struct Entry {
        Bounds b;
        uint32_t proxy;
    };
    // A touching pair: its colliders (a in the lower component slot), their slots as one key
    // and their generations.
    struct Touch {
        uint64_t key, gens;
        uint32_t a, b;
    };
    // A pair that touched in the last step: its key and its components' generations.
    struct Contact {
        uint64_t key, gens;
    };
    static constexpr uint64_t kNoKey = ~uint64_t(0);
    static constexpr size_t kEnd = 4;  // the keys that end the previous list

    void integrate(World& world, float dt);
    void gather(World& world);
    template <bool isBox>
    uint32_t gatherClass(World& world, uint32_t n);
    void keepSides(uint32_t proxy, const Shape& s);
    const Grid& grid(int layer);
    void pairsWithin(World& world, int layer);
    void pairsBetween(World& world, int la, int lb);
    void lookUp(World& world, const Grid& g, uint32_t proxy);
    void testPair(World& world, uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb);
    bool overlap(uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb) const;
    bool turnedOverlap(uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb) const;
    Shape shapeOf(uint32_t proxy, const Bounds& b) const;
    ObjectId bodyOf(World& world, uint32_t proxy);
    bool sameBody(World& world, uint32_t a, uint32_t b);
    Collider* colliderAt(const World& world, uint32_t proxy) const;
    void recordContacts();
    void deliver(World& world);
    void deliverSide(World& world, uint32_t proxy, uint32_t otherProxy);

    PhysicsStepStats stats_;
    Vec3 gravity_{0, kGravity, 0};
    World* world_ = nullptr;
    uint64_t step_ = 0;

    // This step's colliders by proxy, the order in which they were found (the arrays only grow).
    std::vector<Bounds> bounds_;
    // What a pair's test reads of each side, kept together.
    struct Proxy {
        ComponentId collider;
        ObjectId object;  // the collider's object
        uint8_t flags;
    };
    std::vector<Proxy> proxies_;
    std::vector<Collider*> components_;  // the collider itself, while no component has been freed
    uint64_t freedAtGather_ = 0;
    std::vector<uint32_t> turnedAt_;  // a turned box's sides: turned_[turnedAt_ .. + 3]
    std::vector<Vec3> turned_;
    std::vector<ObjectId> body_;  // the object of its nearest body, once looked up
    // gatherClass's: the colliders whose shapes need their objects' world matrices.
    std::vector<uint32_t> laterObjects_;
    std::vector<Collider*> laterColliders_;
    std::vector<Affine> matrices_;
    std::vector<uint32_t> layerProxies_[kLayerCount];
    Grid grids_[kLayerCount];
    std::vector<uint32_t> bucketStart_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> wide_;
    std::vector<uint32_t> asking_;         // pairsBetween's: the colliders that look up the other layer
    std::vector<uint32_t> bucketOfProxy_;  // grid's scratch: the bucket of each collider being sorted

    std::vector<Touch> touching_;  // this step's pairs as found, then in slot order
    std::vector<Touch> sortScratch_;
    std::vector<Touch> began_;
    std::vector<Contact> previous_ =
        std::vector<Contact>(kEnd, Contact{kNoKey, 0});  // the last step's, in slot order, each once
    std::vector<Contact> current_;
};

// Reads the layer matrix of the project settings (JSON text, see assets/settings/README.md).
// On an error it logs one message naming the file, keeps the matrix as it was and returns false.
bool loadLayerMatrix(const std::string& text, const std::string& fileName);
// Resets the layer matrix (every pair touches) and loads "settings/physics.json" from the asset
// paths, if there is one. Returns false only for a bad file.
bool loadPhysicsSettings(const AssetPaths& paths);
// What every app does at start: loads the physics settings and makes physics the world's step 4.
bool setUpPhysics(World& world, PhysicsWorld& physics, const AssetPaths& paths);

}  // namespace engine
