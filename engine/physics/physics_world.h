// The physics world: moves rigid bodies and reports trigger contacts, one step per frame.
//
// Each step (only when the frame time is above 0):
//   1. Every rigid body on an active object that is not kinematic gains gravity (if on), loses
//      speed to its drag (v *= 1 / (1 + drag * dt)) and moves its object by velocity * dt; the
//      object's children and their colliders follow. Kinematic bodies stay where code puts them.
//   2. The world shape of every enabled box and sphere collider on an active object is computed
//      from its object's position, rotation and scale (boxes keep their z extent). A collider
//      on a layer that touches no layer at all is left out (ray casts and point queries still
//      see it).
//   3. Pairs of colliders that overlap, whose layers touch (physics::layersCollide) and of which
//      at least one is a trigger, are found by sorting one layer of each touching pair into
//      narrow buckets along the axis it spreads on and looking up the other layer's colliders
//      there (a layer of only a few colliders tests the other one by one). Two colliders on the
//      same object or below the same rigid body never touch each other.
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

    // The world shape of a collider, as the step and the queries see it.
    struct Shape {
        enum Kind : uint8_t { Box, Sphere } kind = Box;
        bool aligned = false;  // a box whose axes are the world axes
        Vec3 center;
        Vec3 axis[3];  // unit axes of a box
        Vec3 half;     // half extents of a box along its axes
        float radius = 0;
        Vec3 lo, hi;  // bounding box
    };
    // False when the collider is not a box or sphere collider.
    static bool worldShape(World& world, const Collider& c, Shape& out);

private:
    struct Proxy {
        float minx, miny, maxx, maxy;
    };
    // What the step keeps of a collider's world shape: its centre and the half extents of its
    // bounding box (a sphere's radius on every axis). A box that is not aligned with the world
    // axes keeps its three half sides in obbs_ (by proxy), from which a pair that needs its
    // axes works them out: float i of x, y and z holds the x, y and z of side i.
    struct Compact {
        Vec3 center;
        Vec3 ext;
    };
    struct alignas(16) Oriented {
        float x[4], y[4], z[4];
    };
    // kListens: the collider's object has a component with a trigger handler (when gathered).
    // kOversize: too long for its layer's buckets, tested against every collider it may touch.
    enum : uint8_t { kIsBox = 1, kAligned = 2, kTrigger = 4, kRoot = 8, kListens = 16, kOversize = 32 };
    struct Event {
        ComponentId a, b;
        uint32_t proxyA, proxyB;
    };

    void integrate(World& world, float dt);
    void gather(World& world);
    void buildGrid();
    void findPairs(World& world);
    // ca and cb: the records of a and b, wherever the caller reads them from.
    // sameLayer: a and b may be on one layer (else they cannot be on one object).
    template <bool sameLayer>
    void testPair(World& world, uint32_t a, uint32_t b, const Compact& ca, const Compact& cb);
    bool overlap(uint32_t a, uint32_t b, const Compact& ca, const Compact& cb) const;
    void shapeOf(uint32_t proxy, Shape& out) const;
    void recordContacts();
    void deliver(World& world);
    void deliverSide(World& world, uint32_t proxy, Collider& other);
    // The side's body, when it is not on the collider's own object.
    [[gnu::noinline]] void deliverToBody(World& world, uint32_t proxy, Collider& other);
    bool hasTriggerHandler(World& world, uint32_t obj) const;
    uint32_t bodyOf(World& world, uint32_t proxy);

public:
    struct Columns;

private:
    // The world matrix of a collider's parent, the same as World::worldMatrix gives, worked out
    // once per step for all the colliders below it.
    // The reference holds until the next call.
    const Columns& parentMatrix(World& world, uint32_t index);
    [[gnu::noinline]] const Columns& newParentMatrix(World& world, uint32_t index);
    // Where gather writes a collider's records.
    struct Outputs {
        Compact* compact;
        Proxy* proxies;
        ComponentId* compIds;
        uint32_t* objIndex;
        uint8_t* flags;
        uint8_t* layer;
    };
    // A layer's collider count, bounds and the sums of its colliders' widths and heights.
    struct LayerSums {
        float w = 0, h = 0;
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        uint32_t count = 0;
    };
    // Gathers the colliders of one class from proxy `count` on; returns the new count. The
    // quick pass (not careful) adds its colliders' depths to `depths` instead of testing each
    // one's bounds for being finite.
    template <bool isBox, bool careful>
    uint32_t gatherClass(World& world, World::ObjectData* objects, const Outputs& out, LayerSums* sums, uint32_t count,
                         float& depths);
    // A pass over the colliders of one class: where it writes, how many it has written, the
    // sums of the layer at hand (not yet back in that layer's slot) and the depths so far.
    struct GatherPass {
        Outputs out;
        LayerSums* sums;
        uint32_t count;
        int layer;  // whose sums `run` holds; -1: none
        LayerSums run;
        float depths;
    };
    // Gathers colliders of one class from list index k on, up to the first one that is rotated
    // or below other objects (returns its index, or kn at the end).
    template <bool isBox, bool careful>
    [[gnu::noinline]] static size_t gatherRun(Component* const* items, const uint32_t* owners, size_t k, size_t kn,
                                              const World::ObjectData* objects, GatherPass& pass);
    // rect: the 2D bounds as four floats, laid out as a Proxy.
    template <class Rect>
    static void writeProxy(const Outputs& out, uint32_t proxy, Vec3 center, Vec3 ext, const Rect& rect, ComponentId id,
                           uint32_t index, uint8_t flags, uint8_t layer);
    // Gathers colliders of one class that are rotated or below other objects from list index k
    // on, up to the next one that the quick loop takes (returns its index, or kn at the end).
    template <bool isBox, bool careful>
    [[gnu::noinline]] size_t gatherOthers(World& world, Component* const* items, const uint32_t* owners, size_t k,
                                          size_t kn, const World::ObjectData* objects, GatherPass& pass);

    World* world_ = nullptr;
    PhysicsStepStats stats_;
    Vec3 gravity_{0, kGravity, 0};

    uint32_t step_ = 0;
    std::vector<uint32_t> matrixStep_;  // by object index: the step its matrix is from
    std::vector<Columns> matrices_;

    // Per step, indexed by proxy (in the order the colliders were found); count_ are in use.
    uint32_t count_ = 0;
    std::vector<Compact> compact_;
    std::vector<Oriented> obbs_;  // written only for a box that is not aligned
    std::vector<Proxy> proxies_;
    std::vector<ComponentId> compIds_;
    std::vector<uint32_t> objIndex_;
    std::vector<uint8_t> flags_;  // kIsBox, kAligned, kTrigger, kRoot, kListens, kOversize
    std::vector<uint8_t> layerOf_;
    std::vector<uint32_t> body_;  // cached owning body object, kUnknown until looked up
    // The proxies sorted by layer: those of layer L are order_[layerBegin_[L] .. layerBegin_[L+1]).
    std::vector<uint32_t> order_;
    std::vector<uint32_t> layerBegin_;

    // Per layer: its colliders' bounds and mean sizes (from gather) and, when another layer
    // queries it, its colliders sorted into narrow buckets along the layer's longer axis (x
    // unless the layer spreads more along y), so that a query scans only the colliders that
    // reach its span on that axis.
    struct Grid {
        bool built = false;  // its colliders are sorted (not when only direct plans use it)
        float meanW = 0, meanH = 0;
        float minx = 0, miny = 0, maxx = 0, maxy = 0;  // the bounds of the layer's colliders
        uint32_t base = 0, entryBase = 0, entryCount = 0;
        bool alongY = false;  // sorted along y
        float lo = 0;         // the low end of the buckets along the axis
        float bucketInv = 0;  // buckets per unit; 0: a single bucket
        uint32_t lastBucket = 0;
        double reach = 0;  // the largest extent along the axis of a sorted collider
        uint32_t bucketOf(float v) const {
            const float f = (v - lo) * bucketInv;  // NaN only when there is a single bucket
            if (!(f > 0)) return 0;
            if (f >= float(lastBucket)) return lastBucket;
            return uint32_t(f);
        }
    };
    // A sorted collider's record, at hand for the pairs it is in. Its 2D bounds are its centre
    // less and plus its extents, exactly as gather wrote them (see writeProxy).
    struct SweepEntry {
        Compact shape;
        uint32_t proxy;
    };
    struct Plan {
        int query, grid;
        bool direct = false;  // few querying colliders: tested one by one against the layer
    };
    void sortLayer(int layer);
    void findPairsDirect(World& world, const Plan& plan);
    template <bool alongY>
    void findPairsSorted(World& world, const Plan& plan);
    template <bool alongY>
    void findPairsWithin(World& world, int layer);
    Grid grids_[kLayerCount];
    std::vector<Plan> pairPlan_;
    std::vector<uint32_t> cellStart_;      // bucket starts, per sorted layer from Grid::base
    std::vector<SweepEntry> entries_;      // sorted colliders, per sorted layer from Grid::entryBase
    std::vector<uint32_t> bucketOfEntry_;  // scratch: the bucket of each collider being sorted
    std::vector<uint32_t> oversizeList_;

    // The pairs touching in the previous step, sorted by their component slots (a before b).
    struct Contact {
        uint64_t key;   // a.index << 32 | b.index
        uint64_t gens;  // a.gen << 32 | b.gen
    };
    struct SortKey {
        uint64_t key;
        uint32_t found;  // index in touching_
    };
    std::vector<Contact> previous_, current_;  // only grow: previousCount_ of previous_ in use
    size_t previousCount_ = 0;
    std::vector<SortKey> sortKeys_, sortTmp_;
    std::vector<uint32_t> sortCount_;
    std::vector<Event> touching_;  // the pairs touching in this step, in the order found
    std::vector<Event> events_;    // the pairs that began in this step: the first eventCount_
    size_t eventCount_ = 0;        // (the array only grows)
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
