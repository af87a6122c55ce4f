#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace engine {

namespace {

constexpr uint32_t kNoObject = World::kNone;
constexpr uint32_t kUnknown = 0xFFFFFFFEu;
// A layer with at most this many colliders tests them against another layer without its grid.
constexpr uint32_t kDirectQueries = 4;

// Bit b of gMask[a]: layers a and b touch. Every pair touches until the settings say otherwise.
uint32_t gMask[kLayerCount] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                               ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

inline bool validLayer(int l) {
    return l >= 0 && l < kLayerCount;
}

inline float absf(float v) {
    return v < 0 ? -v : v;
}
inline Vec3 absv(Vec3 v) {
    return {absf(v.x), absf(v.y), absf(v.z)};
}
inline bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const ComponentType* boxType() {
    static const ComponentType* t = &ComponentRegistry::typeOf<BoxCollider>();
    return t;
}
const ComponentType* sphereType() {
    static const ComponentType* t = &ComponentRegistry::typeOf<SphereCollider>();
    return t;
}
const ComponentType* bodyType() {
    static const ComponentType* t = &ComponentRegistry::typeOf<RigidBody>();
    return t;
}

Affine matrixOf(World& world, ObjectId id, const World::ObjectData& d) {
    if (d.parent != World::kNone) return world.worldMatrix(id);
    const Quat& q = d.localRotation;
    if (q.x == 0 && q.y == 0 && q.z == 0) {
        const Vec3& s = d.localScale;
        return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, d.localPosition};
    }
    return Affine::trs(d.localPosition, d.localRotation, d.localScale);
}

// The world shape of a box or sphere collider from its object's matrix: its centre, the half
// extents of its bounding box and, for a box, its half extents along its own axes (a sphere's
// radius on every axis). The axes are written only for a box that is not aligned with the world
// axes; the result tells whether it is.
// Inlined where it is used: its results then stay in registers.
[[gnu::always_inline]] inline bool shapeCore(const Affine& m, const Collider& c, bool isBox, Vec3& center, Vec3& ext,
                                             Vec3& half, Vec3* axis) {
    center = m.apply(c.center);
    if (isBox) {
        const Vec3 size = static_cast<const BoxCollider&>(c).size;
        Vec3 v[3] = {m.c0 * (size.x * 0.5f), m.c1 * (size.y * 0.5f), m.c2 * (size.z * 0.5f)};
        if (m.c0.y == 0 && m.c0.z == 0 && m.c1.x == 0 && m.c1.z == 0 && m.c2.x == 0 && m.c2.y == 0) {
            half = {absf(v[0].x), absf(v[1].y), absf(v[2].z)};
            ext = half;
            return true;
        }
        const Vec3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        float h[3];
        for (int i = 0; i < 3; ++i) {
            h[i] = v[i].length();
            axis[i] = h[i] > 1e-20f ? v[i] / h[i] : basis[i];
        }
        half = {h[0], h[1], h[2]};
        ext = absv(v[0]) + absv(v[1]) + absv(v[2]);
        return false;
    }
    bool axisAligned = m.c0.y == 0 && m.c0.z == 0 && m.c1.x == 0 && m.c1.z == 0 && m.c2.x == 0 && m.c2.y == 0;
    float scale = axisAligned ? std::max({absf(m.c0.x), absf(m.c1.y), absf(m.c2.z)})
                              : std::max({m.c0.length(), m.c1.length(), m.c2.length()});
    float r = absf(static_cast<const SphereCollider&>(c).radius) * scale;
    half = ext = {r, r, r};
    return true;
}

void shapeFrom(const Affine& m, const Collider& c, bool isBox, PhysicsWorld::Shape& s) {
    Vec3 ext;
    s.aligned = shapeCore(m, c, isBox, s.center, ext, s.half, s.axis);
    s.kind = isBox ? PhysicsWorld::Shape::Box : PhysicsWorld::Shape::Sphere;
    s.radius = isBox ? 0 : s.half.x;
    if (s.aligned) s.axis[0] = {1, 0, 0}, s.axis[1] = {0, 1, 0}, s.axis[2] = {0, 0, 1};
    s.lo = s.center - ext;
    s.hi = s.center + ext;
}

bool boxesOverlap(const PhysicsWorld::Shape& a, const PhysicsWorld::Shape& b) {
    if (a.aligned && b.aligned) return true;  // the bounding boxes are the boxes
    // Separating axes: the 3 + 3 face normals and the 9 edge cross products.
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = dot(a.axis[i], b.axis[j]);
            AR[i][j] = absf(R[i][j]) + 1e-6f;
        }
    Vec3 d = b.center - a.center;
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
        if (absf(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
        float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (absf(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (absf(tt) > ra + rb) return false;
        }
    }
    return true;
}

bool sphereBoxOverlap(const PhysicsWorld::Shape& s, const PhysicsWorld::Shape& b) {
    Vec3 d = s.center - b.center;
    if (b.aligned) {
        float ex = std::max(absf(d.x) - b.half.x, 0.f), ey = std::max(absf(d.y) - b.half.y, 0.f),
              ez = std::max(absf(d.z) - b.half.z, 0.f);
        return ex * ex + ey * ey + ez * ez <= s.radius * s.radius;
    }
    const float h[3] = {b.half.x, b.half.y, b.half.z};
    float dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        float q = dot(d, b.axis[i]);
        float excess = absf(q) - h[i];
        if (excess > 0) dist2 += excess * excess;
    }
    return dist2 <= s.radius * s.radius;
}

bool shapesOverlap(const PhysicsWorld::Shape& a, const PhysicsWorld::Shape& b) {
    if (a.lo.z > b.hi.z || b.lo.z > a.hi.z) return false;
    if (a.kind == PhysicsWorld::Shape::Box) {
        if (b.kind == PhysicsWorld::Shape::Box) return boxesOverlap(a, b);
        return sphereBoxOverlap(b, a);
    }
    if (b.kind == PhysicsWorld::Shape::Box) return sphereBoxOverlap(a, b);
    float r = a.radius + b.radius;
    return (a.center - b.center).lengthSquared() <= r * r;
}

// Ray against a world shape; the entry distance along the unit direction, or -1.
float rayShape(const PhysicsWorld::Shape& s, Vec3 o, Vec3 dir) {
    if (s.kind == PhysicsWorld::Shape::Sphere) {
        Vec3 m = o - s.center;
        float b = dot(m, dir);
        float c = m.lengthSquared() - s.radius * s.radius;
        if (c <= 0) return 0;  // starts inside
        if (b > 0) return -1;
        float disc = b * b - c;
        if (disc < 0) return -1;
        return -b - std::sqrt(disc);
    }
    float tmin = 0, tmax = std::numeric_limits<float>::infinity();
    Vec3 p = s.center - o;
    const float h[3] = {s.half.x, s.half.y, s.half.z};
    for (int i = 0; i < 3; ++i) {
        float e = dot(s.axis[i], p);
        float f = dot(s.axis[i], dir);
        if (absf(f) > 1e-12f) {
            float t1 = (e + h[i]) / f, t2 = (e - h[i]) / f;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return -1;
        } else if (-e - h[i] > 0 || -e + h[i] < 0) {
            return -1;
        }
    }
    return tmin;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kUsedAt = offsetof(World::ObjectData, used);
static_assert(offsetof(World::ObjectData, activeInHierarchy) == kUsedAt + 2 &&
                  offsetof(World::ObjectData, asset) == kUsedAt + 4 &&
                  offsetof(World::ObjectData, triggerHandlers) + sizeof(uint16_t) == kUsedAt + 8,
              "the flags an object takes part by lie in the eight bytes from `used` on");
#pragma GCC diagnostic pop
inline bool objectTakesPart(const World::ObjectData& d) {
    return d.used && d.activeInHierarchy && !d.asset;
}
// The same, its three flags (each 0 or 1) read at once, the byte of `used` lowest.
static_assert(std::endian::native == std::endian::little);
inline bool objectTakesPartAtOnce(const World::ObjectData& d) {
    uint64_t flags;
    std::memcpy(&flags, reinterpret_cast<const char*>(&d) + kUsedAt, sizeof(flags));
    return (flags & 0xFF00FF00FFull) == 0x0000010001ull;
}

// Fetches an object's data ahead of its use: the bytes up to its local transform, what the
// steps read. The world starts each object's data on a cache line and keeps those bytes on
// it. A fetch is only a hint: a wrong one costs time, never a result.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(alignof(World::ObjectData) >= 64 && offsetof(World::ObjectData, localScale) + sizeof(Vec3) <= 64,
              "the object data the physics reads stays on its first cache line");
#pragma GCC diagnostic pop
inline void fetchObject(const World::ObjectData* d) {
    __builtin_prefetch(d);
}

// Whether both corners of a bounding box are finite: x - x is 0 for a finite x and NaN for an
// infinite or NaN one, so the sum of the six differences is 0 only when every value is finite.
inline bool finiteBounds(Vec3 lo, Vec3 hi) {
    const float z = ((lo.x - lo.x) + (lo.y - lo.y)) + ((lo.z - lo.z) + (hi.x - hi.x)) + ((hi.y - hi.y) + (hi.z - hi.z));
    return z == 0;
}

// Whether an enabled collider on an object in use, active and not an asset takes part in the
// step: a layer that touches nothing does not (ray casts and point queries still see its
// colliders), nor one outside the matrix.
inline bool takesPart(const Collider& c, const World::ObjectData& d) {
    return c.enabled && objectTakesPart(d) && validLayer(d.layer) && gMask[d.layer] != 0;
}

// Four floats side by side, worked on at once; each lane's result is the very one the same
// operations give one float at a time.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
inline F4 splat(float v) {
    return F4{v, v, v, v};
}
inline F4 absF4(F4 v) {
    I4 bits;
    std::memcpy(&bits, &v, sizeof(v));
    bits &= 0x7fffffff;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}
// Per lane: a where the mask is set, b elsewhere.
inline F4 blend(I4 mask, F4 a, F4 b) {
    I4 ia, ib;
    std::memcpy(&ia, &a, sizeof(a));
    std::memcpy(&ib, &b, sizeof(b));
    const I4 r = (ia & mask) | (ib & ~mask);
    F4 out;
    std::memcpy(&out, &r, sizeof(r));
    return out;
}

// A 3x3 basis by rows: lane j of x, y and z holds column j (the fourth lane is spare), with a
// translation, as Affine holds it by columns.
struct Rows {
    F4 x, y, z;
    Vec3 t;
};

// Affine::trs(pos, q, s) by rows: each column is q.rotate of a scaled axis, all three at once.
inline Rows trsRows(Vec3 pos, const Quat& q, Vec3 s) {
    const F4 vx{s.x, 0, 0, 0}, vy{0, s.y, 0, 0}, vz{0, 0, s.z, 0};
    const F4 ux = splat(q.x), uy = splat(q.y), uz = splat(q.z), w = splat(q.w);
    // t = cross(u, v) * 2; v + t * w + cross(u, t)
    const F4 tx = (uy * vz - uz * vy) * 2.f, ty = (uz * vx - ux * vz) * 2.f, tz = (ux * vy - uy * vx) * 2.f;
    return {(vx + tx * w) + (uy * tz - uz * ty), (vy + ty * w) + (uz * tx - ux * tz),
            (vz + tz * w) + (ux * ty - uy * tx), pos};
}

}  // namespace

// An affine map by columns, each in four lanes (the fourth is spare): the same columns and
// translation as Affine holds, ready for lane-wise products.
struct alignas(16) PhysicsWorld::Columns {
    F4 c0, c1, c2, t;
};

namespace {

using Columns = PhysicsWorld::Columns;

inline F4 lanes(Vec3 v) {
    return F4{v.x, v.y, v.z, 0};
}

// p applied to the point v: ((c0 * v.x + c1 * v.y) + c2 * v.z) + t, lane by lane, as
// Affine::apply sums it.
inline F4 applyColumns(const Columns& p, Vec3 v) {
    return ((p.c0 * splat(v.x) + p.c1 * splat(v.y)) + p.c2 * splat(v.z)) + p.t;
}

// The columns of a matrix held by rows.
inline Columns columnsOf(const Rows& m) {
    return {F4{m.x[0], m.y[0], m.z[0], 0}, F4{m.x[1], m.y[1], m.z[1], 0}, F4{m.x[2], m.y[2], m.z[2], 0}, lanes(m.t)};
}

// p * l for an l that is only scaled by s and moved by t (no turn): column j is column j of
// p scaled by s's j-th value, the products of Affine's product without the terms that
// multiply l's zeros.
inline Columns scaledColumns(const Columns& p, Vec3 s, Vec3 t) {
    return {p.c0 * splat(s.x), p.c1 * splat(s.y), p.c2 * splat(s.z), applyColumns(p, t)};
}

// p * l, as Affine's product does it: column j is p applied to l's column j as a direction.
inline Columns productColumns(const Columns& p, const Rows& l) {
    const auto dir = [&](int j) { return (p.c0 * splat(l.x[j]) + p.c1 * splat(l.y[j])) + p.c2 * splat(l.z[j]); };
    return {dir(0), dir(1), dir(2), applyColumns(p, l.t)};
}

// What shapeCore gives for the matrix m, worked out by columns, lane by lane, except that a box
// that is not aligned keeps its three half sides (lane i of sides[0], [1], [2]: the x, y and z
// of side i) instead of its axes and half extents: orientedFrom works those out when a pair
// needs them. An aligned box's extents are its sums of absolute sides too: the terms off its
// axes are zeros, so the sums are the half sides along its axes (only where a half side is not
// finite could they differ, and such a box is left out either way).
inline bool shapeColumns(const Columns& m, const Collider& c, bool isBox, Vec3& center, Vec3& ext, F4* sides) {
    const F4 at = applyColumns(m, c.center);
    center = {at[0], at[1], at[2]};
    // The six terms off the diagonal all +0 or -0 (the test of comparing each with 0, on bits).
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    const F4 c0 = m.c0, c1 = m.c1, c2 = m.c2;
    const bool aligned =
        ((bits(c0[1]) | bits(c0[2]) | bits(c1[0]) | bits(c1[2]) | bits(c2[0]) | bits(c2[1])) << 1) == 0;
    if (isBox) {
        const Vec3 size = static_cast<const BoxCollider&>(c).size;
        const F4 s0 = c0 * splat(size.x * 0.5f), s1 = c1 * splat(size.y * 0.5f), s2 = c2 * splat(size.z * 0.5f);
        const F4 e = (absF4(s0) + absF4(s1)) + absF4(s2);
        ext = {e[0], e[1], e[2]};
        if (!aligned) {
            sides[0] = F4{s0[0], s1[0], s2[0], 0};
            sides[1] = F4{s0[1], s1[1], s2[1], 0};
            sides[2] = F4{s0[2], s1[2], s2[2], 0};
        }
        return aligned;
    }
    float scale;
    if (aligned) {
        scale = std::max({absf(c0[0]), absf(c1[1]), absf(c2[2])});
    } else {
        const F4 q0 = c0 * c0, q1 = c1 * c1, q2 = c2 * c2;
        scale = std::max({std::sqrt((q0[0] + q0[1]) + q0[2]), std::sqrt((q1[0] + q1[1]) + q1[2]),
                          std::sqrt((q2[0] + q2[1]) + q2[2])});
    }
    const float r = absf(static_cast<const SphereCollider&>(c).radius) * scale;
    ext = {r, r, r};
    return true;
}

// The axes and half extents of a box from its half sides, as shapeCore works them out.
inline void orientedFrom(const F4* sides, Vec3* axis, Vec3& half) {
    const F4 vx = sides[0], vy = sides[1], vz = sides[2];
    F4 h = (vx * vx + vy * vy) + vz * vz;
    for (int i = 0; i < 3; ++i) h[i] = std::sqrt(h[i]);
    const I4 usable = h > splat(1e-20f);
    const F4 ax = blend(usable, vx / h, F4{1, 0, 0, 0}), ay = blend(usable, vy / h, F4{0, 1, 0, 0}),
             az = blend(usable, vz / h, F4{0, 0, 1, 0});
    for (int i = 0; i < 3; ++i) axis[i] = {ax[i], ay[i], az[i]};
    half = {h[0], h[1], h[2]};
}

// Per lane, the larger of a and b (a where neither is: a NaN in b leaves a).
inline F4 larger(F4 a, F4 b) {
    return b > a ? b : a;
}

// No turn about x, y or z: each of the three is +0 or -0 (the same test as comparing them with
// 0, on their bits).
inline bool unrotated(const Quat& q) {
    uint32_t x, y, z;
    std::memcpy(&x, &q.x, 4);
    std::memcpy(&y, &q.y, 4);
    std::memcpy(&z, &q.z, 4);
    return ((x | y | z) << 1) == 0;
}

}  // namespace

// ------------------------------------------------------------------ the layer matrix

namespace physics {

void setLayersCollide(int a, int b, bool collide) {
    if (!validLayer(a) || !validLayer(b)) return;
    if (collide) {
        gMask[a] |= 1u << b;
        gMask[b] |= 1u << a;
    } else {
        gMask[a] &= ~(1u << b);
        gMask[b] &= ~(1u << a);
    }
}

bool layersCollide(int a, int b) {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (gMask[a] >> b) & 1u;
}

void resetLayerMatrix() {
    for (auto& m : gMask) m = 0xFFFFFFFFu;
}

}  // namespace physics

// ------------------------------------------------------------------ the world

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::reset() {
    previousCount_ = 0;
}

bool PhysicsWorld::worldShape(World& world, const Collider& c, Shape& out) {
    const ComponentType* t = &c.type();
    if (t != boxType() && t != sphereType()) return false;
    ObjectId id = c.object().id();
    const World::ObjectData& d = world.data(id);
    shapeFrom(matrixOf(world, id, d), c, t == boxType(), out);
    return true;
}

void PhysicsWorld::step(World& world, float dt) {
    if (!(dt > 0.f)) return;
    if (world_ != &world) {
        world_ = &world;
        reset();
    }
    stats_ = {};
    integrate(world, dt);
    gather(world);
    buildGrid();
    findPairs(world);
    deliver(world);
}

void PhysicsWorld::integrate(World& world, float dt) {
    const auto& list = world.componentsOf(*bodyType());
    Component* const* items = list.data();
    const uint32_t* const owners = world.objectsOf(*bodyType()).data();
    // A listed component's object is in use: its data is read by index, without a handle.
    World::ObjectData* const objects = world.objectSlots();
    const Vec3 fall = gravity_ * dt;
    size_t moved = 0;
    for (size_t k = 0, kn = list.size(); k < kn; ++k) {
        // The bodies lie side by side in their class's pool; their objects' data is fetched ahead.
        if (k + 12 < kn) fetchObject(objects + owners[k + 12]);
        auto* rb = static_cast<RigidBody*>(items[k]);
        if (rb->isKinematic) continue;
        World::ObjectData& d = objects[owners[k]];
        if (!objectTakesPartAtOnce(d)) continue;
        Vec3 v = rb->velocity;
        if (rb->useGravity) v += fall;
        if (rb->drag > 0.f) v *= 1.f / (1.f + rb->drag * dt);
        rb->velocity = v;
        const Vec3 move = v * dt;
        if (d.parent == World::kNone) {
            d.localPosition += move;
        } else {
            const ObjectId id{owners[k], d.gen};
            world.setWorldPosition(id, world.worldPosition(id) + move);
        }
        ++moved;
    }
    stats_.bodies += moved;
}

const PhysicsWorld::Columns& PhysicsWorld::parentMatrix(World& world, uint32_t index) {
    if (index < matrixStep_.size() && matrixStep_[index] == step_) return matrices_[index];
    return newParentMatrix(world, index);
}

const PhysicsWorld::Columns& PhysicsWorld::newParentMatrix(World& world, uint32_t index) {
    if (index >= matrixStep_.size()) {
        matrixStep_.resize(index + 1, 0);
        matrices_.resize(index + 1);
    }
    const World::ObjectData& d = world.objectSlots()[index];
    const Vec3 s = d.localScale, pos = d.localPosition;
    // An unturned object (most of an enemy's parts) is only scaled and moved: the products of
    // the full matrix without their zero terms.
    const bool turned = !(unrotated(d.localRotation) && std::isfinite(d.localRotation.w));
    Columns m;
    if (d.parent == World::kNone) {
        m = turned ? columnsOf(trsRows(pos, d.localRotation, s))
                   : Columns{F4{s.x, 0, 0, 0}, F4{0, s.y, 0, 0}, F4{0, 0, s.z, 0}, lanes(pos)};
    } else {
        const Columns& p = parentMatrix(world, d.parent);
        m = turned ? productColumns(p, trsRows(pos, d.localRotation, s)) : scaledColumns(p, s, pos);
    }
    matrices_[index] = m;  // the call above may have grown the arrays
    matrixStep_[index] = step_;
    return matrices_[index];
}

// The records of a gathered collider, as proxy `proxy`. Every caller passes as rect exactly
// centre - ext and centre + ext (x and y), so a sorted collider's bounds are worked out again
// from its centre and extents, to the same floats.
template <class Rect>
[[gnu::always_inline]] inline void PhysicsWorld::writeProxy(const PhysicsWorld::Outputs& out, uint32_t proxy,
                                                            Vec3 center, Vec3 ext, const Rect& rect, ComponentId id,
                                                            uint32_t index, uint8_t flags, uint8_t layer) {
    out.compact[proxy] = {center, ext};
    static_assert(sizeof(Proxy) == sizeof(rect));
    std::memcpy(&out.proxies[proxy], &rect, sizeof(rect));
    out.compIds[proxy] = id;
    out.objIndex[proxy] = index;
    out.flags[proxy] = flags;
    out.layer[proxy] = layer;
}

template <bool isBox, bool careful>
size_t PhysicsWorld::gatherOthers(World& world, Component* const* const items, const uint32_t* const owners, size_t k,
                                  const size_t kn, const World::ObjectData* const objects, GatherPass& pass) {
    // As in the quick loop, what the loop changes lives in locals, written back when it stops.
    const Outputs out = pass.out;
    Oriented* const obbs = obbs_.data();
    uint32_t count = pass.count;
    int runLayer = pass.layer;
    F4 rSizes{pass.run.w, pass.run.h, pass.depths, 0};
    F4 rBounds{-pass.run.x0, -pass.run.y0, pass.run.x1, pass.run.y1};
    uint32_t rCount = pass.run.count;
    for (; k < kn; ++k) {
        const uint32_t index = owners[k];
        const World::ObjectData& d = objects[index];
        // Many here are put away (templates, inactive parts): their components are not read.
        if (!objectTakesPart(d)) continue;
        const auto* c = static_cast<const Collider*>(items[k]);
        if (!takesPart(*c, d)) continue;
        const bool root = d.parent == World::kNone;
        const bool ownTurn = !unrotated(d.localRotation);
        if (root && !ownTurn) break;  // the quick loop's
        Vec3 center, ext;
        F4 sides[3];
        // Colliders below other objects (an enemy's hit zones) share their parents: each parent's
        // world matrix is worked out once per step, as the world does. A root here is turned, so
        // its own matrix is the whole of it. A child that is not turned itself (most hit zones)
        // takes its parent's matrix scaled by its own scale: the same products as the full one
        // without its zero terms.
        bool aligned;
        if (root) {
            aligned = shapeColumns(columnsOf(trsRows(d.localPosition, d.localRotation, d.localScale)), *c, isBox,
                                   center, ext, sides);
        } else {
            const Columns& p = parentMatrix(world, d.parent);
            const Columns m = !ownTurn && std::isfinite(d.localRotation.w)
                                  ? scaledColumns(p, d.localScale, d.localPosition)
                                  : productColumns(p, trsRows(d.localPosition, d.localRotation, d.localScale));
            aligned = shapeColumns(m, *c, isBox, center, ext, sides);
        }
        const Vec3 lo = center - ext, hi = center + ext;
        // Bounds that are not finite: as in the quick loop, only the careful pass looks.
        if constexpr (careful)
            if (!finiteBounds(lo, hi)) continue;
        static_assert(sizeof(Oriented) == sizeof(sides));
        if (!aligned) std::memcpy(&obbs[count], sides, sizeof(sides));
        const int layer = d.layer;
        const uint8_t flags = (c->isTrigger ? kTrigger : 0) | (root ? kRoot : 0) | (isBox ? kIsBox : 0) |
                              (aligned ? kAligned : 0) | (d.triggerHandlers ? kListens : 0);
        const F4 rect{lo.x, lo.y, hi.x, hi.y};
        writeProxy(out, count, center, ext, rect, c->id(), index, flags, uint8_t(layer));
        ++count;
        if (layer != runLayer) {
            if (runLayer >= 0)
                pass.sums[runLayer] =
                    LayerSums{rSizes[0], rSizes[1], -rBounds[0], -rBounds[1], rBounds[2], rBounds[3], rCount};
            const LayerSums& ls = pass.sums[layer];
            rSizes = F4{ls.w, ls.h, rSizes[2], 0};
            rBounds = F4{-ls.x0, -ls.y0, ls.x1, ls.y1};
            rCount = ls.count;
            runLayer = layer;
        }
        rSizes += F4{hi.x, hi.y, hi.z, 0} - F4{lo.x, lo.y, lo.z, 0};
        rBounds = larger(rBounds, rect * F4{-1, -1, 1, 1});
        ++rCount;
    }
    pass.count = count;
    pass.layer = runLayer;
    pass.run = LayerSums{rSizes[0], rSizes[1], -rBounds[0], -rBounds[1], rBounds[2], rBounds[3], rCount};
    pass.depths = rSizes[2];
    return k;
}

// The quick gather loop runs measurably faster under g++ when it keeps its frame pointer: the
// register allocator then lays the loop out with fewer reloads. Other compilers build it as is.
#if defined(__GNUC__) && !defined(__clang__)
#define GATHER_LOOP_LAYOUT [[gnu::optimize("no-omit-frame-pointer")]]
#else
#define GATHER_LOOP_LAYOUT
#endif

template <bool isBox, bool careful>
GATHER_LOOP_LAYOUT size_t PhysicsWorld::gatherRun(Component* const* const items, const uint32_t* const owners, size_t k,
                                                  const size_t kn, const World::ObjectData* const objects,
                                                  GatherPass& pass) {
    using Shaped = std::conditional_t<isBox, BoxCollider, SphereCollider>;
    // Everything the loop changes lives in locals, written back when it stops: a byte store
    // could otherwise be any of them.
    const Outputs out = pass.out;
    uint32_t count = pass.count;
    int runLayer = pass.layer;
    const auto layerSums = [](float w, float h, F4 bounds, uint32_t n) {
        return LayerSums{w, h, -bounds[0], -bounds[1], bounds[2], bounds[3], n};
    };
    // The run's widths and heights and the depths so far as one vector, and its bounds as
    // another, its lows negated, so that one larger-of gives all four.
    F4 rSizes{pass.run.w, pass.run.h, pass.depths, 0};
    F4 rBounds{-pass.run.x0, -pass.run.y0, pass.run.x1, pass.run.y1};
    uint32_t rCount = pass.run.count;
    for (; k < kn; ++k) {
        const auto* c = static_cast<const Shaped*>(items[k]);
        const uint32_t index = owners[k];
        const World::ObjectData& d = objects[index];
        if (!takesPart(*c, d)) continue;
        const int layer = d.layer;
        // Rotated or below other objects: the caller shapes it through the full matrix.
        if (d.parent != World::kNone || !unrotated(d.localRotation)) break;
        // Most colliders: on an unrotated root, scaled and moved along the world axes (the same
        // arithmetic as the general matrix, without its zero terms).
        const Vec3 sc = d.localScale, p = d.localPosition, cc = c->center;
        const Vec3 center{sc.x * cc.x + p.x, sc.y * cc.y + p.y, sc.z * cc.z + p.z};
        Vec3 ext;
        if constexpr (isBox) {
            const Vec3 size = c->size;
            ext = {std::fabs(sc.x * (size.x * 0.5f)), std::fabs(sc.y * (size.y * 0.5f)),
                   std::fabs(sc.z * (size.z * 0.5f))};
        } else {
            const float scale = std::max(std::max(std::fabs(sc.x), std::fabs(sc.y)), std::fabs(sc.z));
            const float r = std::fabs(c->radius) * scale;
            ext = {r, r, r};
        }
        const Vec3 lo = center - ext, hi = center + ext;
        // A collider whose bounds are not finite is left out. Looking for one costs a test per
        // collider, so the quick pass only notices that there was one (its widths, heights or
        // depths then sum to no finite number) and the careful pass, run instead, leaves it out.
        if constexpr (careful)
            if (!finiteBounds(lo, hi)) continue;
        const uint8_t flags = (c->isTrigger ? kTrigger : 0) | kRoot | (isBox ? kIsBox : 0) | kAligned |
                              (d.triggerHandlers ? kListens : 0);
        const F4 rect{lo.x, lo.y, hi.x, hi.y};
        writeProxy(out, count, center, ext, rect, c->id(), index, flags, uint8_t(layer));
        ++count;
        if (layer != runLayer) {
            if (runLayer >= 0) pass.sums[runLayer] = layerSums(rSizes[0], rSizes[1], rBounds, rCount);
            const LayerSums& ls = pass.sums[layer];
            rSizes = F4{ls.w, ls.h, rSizes[2], 0};
            rBounds = F4{-ls.x0, -ls.y0, ls.x1, ls.y1};
            rCount = ls.count;
            runLayer = layer;
        }
        // Width, height and depth at once (the careful pass sums depths it does not need).
        rSizes += F4{hi.x, hi.y, hi.z, 0} - F4{lo.x, lo.y, lo.z, 0};
        rBounds = larger(rBounds, rect * F4{-1, -1, 1, 1});
        ++rCount;
    }
    pass.count = count;
    pass.layer = runLayer;
    pass.run = layerSums(rSizes[0], rSizes[1], rBounds, rCount);
    pass.depths = rSizes[2];
    return k;
}

template <bool isBox, bool careful>
uint32_t PhysicsWorld::gatherClass(World& world, World::ObjectData* const objects, const Outputs& out,
                                   LayerSums* const sums, uint32_t count, float& depths) {
    const ComponentType& type = isBox ? *boxType() : *sphereType();
    const auto& list = world.componentsOf(type);
    Component* const* const items = list.data();
    const uint32_t* const owners = world.objectsOf(type).data();
    const size_t kn = list.size();
    if (kn == 0) return count;
    GatherPass pass{out, sums, count, -1, {}, depths};
    // The quick loop stops at each collider that needs the full matrix; those are gathered by
    // the other loop until the next quick one. Both keep the sums of the layer at hand.
    for (size_t k = 0; k < kn;) {
        k = gatherRun<isBox, careful>(items, owners, k, kn, objects, pass);
        if (k < kn) k = gatherOthers<isBox, careful>(world, items, owners, k, kn, objects, pass);
    }
    if (pass.layer >= 0) sums[pass.layer] = pass.run;
    depths = pass.depths;
    return pass.count;
}

void PhysicsWorld::gather(World& world) {
    // A new step: the world matrices kept for parents are out of date.
    if (++step_ == 0) {
        std::fill(matrixStep_.begin(), matrixStep_.end(), 0);
        step_ = 1;
    }
    // The arrays only grow: filling them by index spares zeroing them each step.
    const size_t most = world.componentsOf(*boxType()).size() + world.componentsOf(*sphereType()).size();
    if (compact_.size() < most) {
        compact_.resize(most);
        obbs_.resize(most);
        proxies_.resize(most);
        compIds_.resize(most);
        objIndex_.resize(most);
        flags_.resize(most);
        layerOf_.resize(most);
    }
    // Per layer: how many colliders it has, its bounds and the sums that size its grid cells.
    LayerSums sums[kLayerCount];
    World::ObjectData* const objects = world.objectSlots();
    const Outputs out{compact_.data(),  proxies_.data(), compIds_.data(),
                      objIndex_.data(), flags_.data(),   layerOf_.data()};
    float depths = 0;
    uint32_t count = gatherClass<true, false>(world, objects, out, sums, 0, depths);
    count = gatherClass<false, false>(world, objects, out, sums, count, depths);
    // Every bound finite makes every width, height and depth finite, and so their sums: if a
    // sum is not, some collider is left out, and the careful pass finds which.
    bool finiteSums = std::isfinite(depths);
    for (const LayerSums& ls : sums) finiteSums = finiteSums && std::isfinite(ls.w) && std::isfinite(ls.h);
    if (!finiteSums) {
        for (LayerSums& ls : sums) ls = {};
        count = gatherClass<true, true>(world, objects, out, sums, 0, depths);
        count = gatherClass<false, true>(world, objects, out, sums, count, depths);
    }
    count_ = count;
    // The proxies of each layer, in order: order_[layerBegin_[L] .. layerBegin_[L+1]).
    const size_t n = count_;
    uint32_t counts[kLayerCount + 1] = {};
    for (int l = 0; l < kLayerCount; ++l) counts[l + 1] = counts[l] + sums[l].count;
    layerBegin_.assign(counts, counts + kLayerCount + 1);
    order_.resize(n);
    for (uint32_t i = 0; i < n; ++i) order_[counts[layerOf_[i]]++] = i;
    body_.assign(n, kUnknown);
    stats_.colliders = n;
    // Per layer: the bounds and the mean size of its colliders.
    for (int l = 0; l < kLayerCount; ++l) {
        const LayerSums& ls = sums[l];
        Grid& g = grids_[l];
        g.built = false;
        if (ls.count == 0) continue;
        const float count = float(ls.count);
        g.meanW = float(ls.w / count);
        g.meanH = float(ls.h / count);
        g.minx = ls.x0;
        g.miny = ls.y0;
        g.maxx = ls.x1;
        g.maxy = ls.y1;
    }
}

namespace {

// The largest float at or below d: a bound that no rounding moves past the value it stands for.
inline float floatAtOrBelow(double d) {
    if (!(d > -double(std::numeric_limits<float>::max()))) return -std::numeric_limits<float>::max();
    if (d > double(std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
    float f = float(d);
    if (double(f) <= d) return f;
    // One float down: f is above the lowest float here, and below it lies d.
    if (f == 0) return -std::numeric_limits<float>::denorm_min();
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits = f > 0 ? bits - 1 : bits + 1;
    std::memcpy(&f, &bits, sizeof bits);
    return f;
}

// A sorted collider no longer than this many times its layer's mean extent along the axis;
// longer ones are tested against every collider of the layers they touch.
constexpr float kMaxExtentOverMean = 8;
// About this many buckets to a mean extent along the axis, and at most two per collider.
constexpr float kBucketsPerMean = 4;

}  // namespace

void PhysicsWorld::buildGrid() {
    oversizeList_.clear();
    cellStart_.clear();
    // Decide, for each touching pair of present layers, which side is sorted: the other side
    // queries it. Sorting costs more per collider than a query that misses the layer's bounds,
    // and a layer sorted once serves every plan that queries it.
    pairPlan_.clear();
    int present[kLayerCount];
    int presentCount = 0;
    for (int l = 0; l < kLayerCount; ++l)
        if (layerBegin_[l] != layerBegin_[l + 1]) present[presentCount++] = l;
    auto size = [&](int l) { return layerBegin_[l + 1] - layerBegin_[l]; };
    for (int ia = 0; ia < presentCount; ++ia) {
        const int l = present[ia];
        if (physics::layersCollide(l, l)) {
            pairPlan_.push_back({l, l, false});
            grids_[l].built = true;
        }
    }
    for (int ia = 0; ia < presentCount; ++ia) {
        const int la = present[ia];
        for (int ib = ia + 1; ib < presentCount; ++ib) {
            const int lb = present[ib];
            if (!physics::layersCollide(la, lb)) continue;
            const uint32_t na = size(la), nb = size(lb);
            if (std::min(na, nb) <= kDirectQueries) {
                // A few colliders (the hero, the arrows in flight) test the other layer one by one.
                const bool aQueries = na <= nb;
                pairPlan_.push_back({aQueries ? la : lb, aQueries ? lb : la, true});
                continue;
            }
            auto cost = [&](int q, int g) { return double(size(q)) + (grids_[g].built ? 0.0 : 2.0 * size(g)); };
            const bool aQueries = cost(la, lb) <= cost(lb, la);
            const int q = aQueries ? la : lb, g = aQueries ? lb : la;
            pairPlan_.push_back({q, g, false});
            grids_[g].built = true;
        }
    }
    size_t entriesUsed = 0;
    for (int ip = 0; ip < presentCount; ++ip) {
        const int l = present[ip];
        Grid& g = grids_[l];
        if (!g.built) continue;
        g.entryBase = uint32_t(entriesUsed);
        entriesUsed += size(l);
        if (entries_.size() < entriesUsed) entries_.resize(entriesUsed);
        sortLayer(l);
    }
    // A layer sorted anyway answers its few querying colliders through its buckets.
    for (Plan& plan : pairPlan_)
        if (plan.direct && grids_[plan.grid].built) plan.direct = false;
}

void PhysicsWorld::sortLayer(int l) {
    Grid& g = grids_[l];
    const uint32_t b = layerBegin_[l], e = layerBegin_[l + 1], n = e - b;
    // The axis along which the layer spreads over more of its colliders' lengths.
    const double spreadX = double(g.maxx - g.minx) / std::max(double(g.meanW), 1e-30);
    const double spreadY = double(g.maxy - g.miny) / std::max(double(g.meanH), 1e-30);
    g.alongY = spreadY > spreadX;
    const float mean = g.alongY ? g.meanH : g.meanW;
    const float lo = g.alongY ? g.miny : g.minx, hi = g.alongY ? g.maxy : g.maxx;
    const float longest = kMaxExtentOverMean * mean;
    // Narrow buckets: a query then scans little beyond the colliders that reach its span.
    const double range = double(hi) - double(lo);
    double buckets = mean > 0 ? range / (double(mean) / kBucketsPerMean) + 1 : 1;
    buckets = std::clamp(buckets, 1.0, 2.0 * n + 16);
    g.lo = lo;
    g.lastBucket = uint32_t(buckets) - 1;
    g.bucketInv = 0;
    if (g.lastBucket > 0 && range > 0) {
        const float inv = float(double(g.lastBucket + 1) / range);
        if (std::isfinite(inv))
            g.bucketInv = inv;
        else
            g.lastBucket = 0;
    } else {
        g.lastBucket = 0;
    }
    g.base = uint32_t(cellStart_.size());
    cellStart_.resize(cellStart_.size() + g.lastBucket + 2, 0);
    uint32_t* const start = cellStart_.data() + g.base;
    if (bucketOfEntry_.size() < n) bucketOfEntry_.resize(n);
    uint32_t* const bucket = bucketOfEntry_.data();
    // The buckets as values of their own: the counts written below could otherwise be any of
    // the grid's fields, read again for every collider.
    const Grid sorted = g;
    const uint32_t* const order = order_.data();
    const Compact* const compact = compact_.data();
    // A counting sort by bucket: count, then place. The bounds are the proxies' (from the same
    // centre and extents), read from the records the entries carry.
    double reach = 0;
    uint32_t kept = 0;
    const bool alongY = g.alongY;
    for (uint32_t k = b; k < e; ++k) {
        const uint32_t i = order[k];
        const Compact& r = compact[i];
        const float plo = alongY ? r.center.y - r.ext.y : r.center.x - r.ext.x;
        const float phi = alongY ? r.center.y + r.ext.y : r.center.x + r.ext.x;
        if (phi - plo > longest) {
            flags_[i] |= kOversize;
            oversizeList_.push_back(i);
            bucket[k - b] = ~0u;
            continue;
        }
        reach = std::max(reach, double(phi) - double(plo));
        const uint32_t c = sorted.bucketOf(plo);
        bucket[k - b] = c;
        ++start[c + 1];
        ++kept;
    }
    g.reach = reach;
    g.entryCount = kept;
    for (uint32_t c = 0; c <= sorted.lastBucket; ++c) start[c + 1] += start[c];
    SweepEntry* const out = entries_.data() + g.entryBase;
    for (uint32_t k = b; k < e; ++k) {
        const uint32_t c = bucket[k - b];
        if (c == ~0u) continue;
        const uint32_t i = order[k];
        out[start[c]++] = SweepEntry{compact[i], i};
    }
    for (uint32_t c = sorted.lastBucket + 1; c > 0; --c) start[c] = start[c - 1];
    start[0] = 0;
}

namespace {

// A sorted collider's bounds along the axis (lo, hi) and across it (olo, ohi): its proxy's, from
// the same centre and extents.
template <bool alongY>
struct SweepBounds {
    float lo, hi, olo, ohi;
    template <class Record>
    explicit SweepBounds(const Record& c)
        : lo(alongY ? c.center.y - c.ext.y : c.center.x - c.ext.x),
          hi(alongY ? c.center.y + c.ext.y : c.center.x + c.ext.x),
          olo(alongY ? c.center.x - c.ext.x : c.center.y - c.ext.y),
          ohi(alongY ? c.center.x + c.ext.x : c.center.y + c.ext.y) {}
};

}  // namespace

uint32_t PhysicsWorld::bodyOf(World& world, uint32_t proxy) {
    uint32_t& cached = body_[proxy];
    if (cached != kUnknown) return cached;
    // Components told apart by their class in the world's slot table, without touching them.
    const uint32_t rb = bodyType()->index;
    uint32_t found = kNoObject;
    for (uint32_t i = objIndex_[proxy]; i != kNoObject && found == kNoObject;) {
        const World::ObjectData& d = world.data(world.ref(i).id());
        for (ComponentId cid : d.components) {
            uint32_t typeIndex = 0;
            Component* c = world.component(cid, typeIndex);
            if (c && typeIndex == rb) {
                found = i;
                break;
            }
        }
        i = d.parent;
    }
    cached = found;
    return found;
}

void PhysicsWorld::shapeOf(uint32_t i, Shape& s) const {
    const Compact& c = compact_[i];
    const uint8_t f = flags_[i];
    s.center = c.center;
    s.lo = c.center - c.ext;
    s.hi = c.center + c.ext;
    if (!(f & kIsBox)) {
        s.kind = Shape::Sphere;
        s.aligned = true;
        s.radius = c.ext.x;
        s.half = c.ext;
        return;
    }
    s.kind = Shape::Box;
    s.radius = 0;
    if (f & kAligned) {
        s.aligned = true;
        s.half = c.ext;
        s.axis[0] = {1, 0, 0};
        s.axis[1] = {0, 1, 0};
        s.axis[2] = {0, 0, 1};
    } else {
        F4 sides[3];
        std::memcpy(sides, &obbs_[i], sizeof(Oriented));
        s.aligned = false;
        orientedFrom(sides, s.axis, s.half);
    }
}

[[gnu::always_inline]] inline bool PhysicsWorld::overlap(uint32_t a, uint32_t b, const Compact& ca,
                                                         const Compact& cb) const {
    // The bounding boxes already meet on x and y; z decides for two aligned boxes.
    if (ca.center.z - ca.ext.z > cb.center.z + cb.ext.z || cb.center.z - cb.ext.z > ca.center.z + ca.ext.z)
        return false;
    const uint8_t fa = flags_[a], fb = flags_[b];
    const bool boxA = fa & kIsBox, boxB = fb & kIsBox;
    if (boxA && boxB && (fa & fb & kAligned)) return true;
    if (boxA != boxB && ((boxA ? fa : fb) & kAligned)) {
        // A sphere and an aligned box: the same sums as for any box, on the world axes.
        const Compact& s = boxA ? cb : ca;
        const Compact& bx = boxA ? ca : cb;
        // How far the centre lies outside the box on each axis, all three at once (no branch
        // per axis): |d| - ext, or 0 inside.
        const F4 d = lanes(s.center) - lanes(bx.center);
        I4 bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits &= I4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
        F4 ad;
        std::memcpy(&ad, &bits, sizeof ad);
        const F4 e = larger(ad - lanes(bx.ext), F4{0, 0, 0, 0});
        return e[0] * e[0] + e[1] * e[1] + e[2] * e[2] <= s.ext.x * s.ext.x;
    }
    if (!boxA && !boxB) {
        const float r = ca.ext.x + cb.ext.x;
        return (ca.center - cb.center).lengthSquared() <= r * r;
    }
    Shape sa, sb;
    shapeOf(a, sa);
    shapeOf(b, sb);
    return shapesOverlap(sa, sb);
}

template <bool sameLayer>
[[gnu::always_inline]] inline void PhysicsWorld::testPair(World& world, uint32_t a, uint32_t b, const Compact& ca,
                                                          const Compact& cb) {
    if (!((flags_[a] | flags_[b]) & kTrigger)) return;
    // A collider is on its object's layer, so two on different layers are on two objects.
    if (sameLayer && objIndex_[a] == objIndex_[b]) return;
    if (!overlap(a, b, ca, cb)) return;
    // Two roots are two different objects, so they cannot share a body.
    if (!(flags_[a] & flags_[b] & kRoot)) {
        uint32_t ba = bodyOf(world, a);
        if (ba != kNoObject && ba == bodyOf(world, b)) return;
    }
    ComponentId ia = compIds_[a], ib = compIds_[b];
    if (ib.index < ia.index) {
        std::swap(ia, ib);
        std::swap(a, b);
    }
    touching_.push_back({ia, ib, a, b});
}

void PhysicsWorld::recordContacts() {
    // The pairs touching now, sorted by their two component slots, against the previous step's
    // sorted list: a pair began when the previous list lacks it (or held other components in
    // those slots). The pairs that began are delivered in this same order, whatever order the
    // broadphase found them in.
    const size_t n = touching_.size();
    if (sortKeys_.size() < n) {
        sortKeys_.resize(n);
        sortTmp_.resize(n);
    }
    SortKey* const keys = sortKeys_.data();
    uint64_t lowest = ~uint64_t(0), highest = 0;
    bool sorted = true;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t key = uint64_t(touching_[i].a.index) << 32 | touching_[i].b.index;
        sorted &= key >= highest;
        lowest = std::min(lowest, key);
        highest = std::max(highest, key);
        keys[i] = {key, i};
    }
    const SortKey* in = keys;
    if (!sorted && n < 32) {
        std::sort(keys, keys + n, [](const SortKey& x, const SortKey& y) { return x.key < y.key; });
    } else if (!sorted) {
        // A bucket sort on the keys' spread, about one pair to two buckets, then an insertion
        // sort of the little disorder left within the buckets (a full sort when keys bunched
        // together leave too much).
        const int bucketBits = std::min(int(std::bit_width(n - 1)) + 1, 17);
        const int shift = std::max(int(std::bit_width(highest - lowest)) - bucketBits, 0);
        const size_t buckets = (size_t(1) << bucketBits) + 1;
        if (sortCount_.size() < buckets) sortCount_.resize(buckets);
        uint32_t* const count = sortCount_.data();
        std::fill(count, count + buckets, 0u);
        for (size_t i = 0; i < n; ++i) ++count[(keys[i].key - lowest) >> shift];
        // Each bucket's start, the running sum kept in a register.
        uint32_t sum = 0;
        for (size_t c = 0; c < buckets; ++c) {
            const uint32_t here = count[c];
            count[c] = sum;
            sum += here;
        }
        SortKey* const out = sortTmp_.data();
        for (size_t i = 0; i < n; ++i) out[count[(keys[i].key - lowest) >> shift]++] = keys[i];
        size_t moves = 0;
        const size_t most = 8 * n;
        for (size_t i = 1; i < n && moves <= most; ++i) {
            const SortKey k = out[i];
            size_t j = i;
            for (; j > 0 && out[j - 1].key > k.key; --j) out[j] = out[j - 1];
            out[j] = k;
            moves += i - j;
        }
        if (moves > most) std::sort(out, out + n, [](const SortKey& x, const SortKey& y) { return x.key < y.key; });
        in = out;
    }
    // Merge with the previous step's list (kept sorted by the same pairs). Most pairs either
    // go on touching or are new in about equal numbers, so the merge decides without branches:
    // each pair is written as kept and as begun, and the counts say which writes stay.
    // Past the last pair, keys no pair has (a pair's first slot is below its second), as many
    // as the merge looks ahead.
    constexpr size_t kLook = 4;
    if (current_.size() < n + kLook) current_.resize(n + kLook);
    const size_t pn = previousCount_;
    if (previous_.size() < pn + kLook) previous_.resize(pn + kLook);
    std::fill(previous_.begin() + pn, previous_.begin() + pn + kLook, Contact{~uint64_t(0), 0});
    Contact* const current = current_.data();
    const Contact* const previous = previous_.data();
    const Event* const touching = touching_.data();
    size_t kept = 0, j = 0;
    uint64_t last = ~uint64_t(0);
    if (events_.size() < n) events_.resize(n);
    Event* const began = events_.data();
    size_t beganCount = 0;
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(touching + in[i + kAhead].found);
        const uint64_t key = in[i].key;
        const Event& e = touching[in[i].found];
        const uint64_t gens = uint64_t(e.a.gen) << 32 | e.b.gen;
        // Past the pairs that ended since: mostly none to three, counted at once (the next
        // pair's count waits on this one's, not on each step).
        const Contact* const p = previous + j;
        const size_t ended = size_t(p[0].key < key) + (p[1].key < key) + (p[2].key < key) + (p[3].key < key);
        j += ended;
        if (ended == kLook)
            while (previous[j].key < key) ++j;
        const bool fresh = key != last;  // a pair found twice counts once
        last = key;
        current[kept] = {key, gens};
        kept += fresh;
        began[beganCount] = e;
        beganCount += fresh & ((previous[j].key != key) | (previous[j].gens != gens));
    }
    eventCount_ = beganCount;
    previous_.swap(current_);
    previousCount_ = kept;
}

void PhysicsWorld::findPairsDirect(World& world, const Plan& plan) {
    const Grid& g = grids_[plan.grid];
    const uint32_t gb = layerBegin_[plan.grid], ge = layerBegin_[plan.grid + 1];
    for (uint32_t k = layerBegin_[plan.query], ke = layerBegin_[plan.query + 1]; k < ke; ++k) {
        const uint32_t a = order_[k];
        if (flags_[a] & kOversize) continue;
        const Proxy pa = proxies_[a];
        if (pa.maxx < g.minx || pa.minx > g.maxx || pa.maxy < g.miny || pa.miny > g.maxy) continue;
        for (uint32_t kb = gb; kb < ge; ++kb) {
            const uint32_t b = order_[kb];
            const Proxy& pb = proxies_[b];
            if (!((pa.minx <= pb.maxx) & (pb.minx <= pa.maxx) & (pa.miny <= pb.maxy) & (pb.miny <= pa.maxy))) continue;
            if (flags_[b] & kOversize) continue;
            testPair<false>(world, a, b, compact_[a], compact_[b]);
        }
    }
}

template <bool alongY>
void PhysicsWorld::findPairsSorted(World& world, const Plan& plan) {
    const Grid& g = grids_[plan.grid];
    const uint32_t* const start = cellStart_.data() + g.base;
    const SweepEntry* const entries = entries_.data() + g.entryBase;
    const uint32_t* const order = order_.data();
    const Proxy* const proxies = proxies_.data();
    const float gx0 = g.minx, gy0 = g.miny, gx1 = g.maxx, gy1 = g.maxy;
    auto query = [&](uint32_t a) __attribute__((always_inline)) {
        if (flags_[a] & kOversize) return;
        const Proxy& pa = proxies[a];
        const float lo = alongY ? pa.miny : pa.minx, hi = alongY ? pa.maxy : pa.maxx;
        const float olo = alongY ? pa.minx : pa.miny, ohi = alongY ? pa.maxx : pa.maxy;
        const Compact& ca = compact_[a];
        // A collider that reaches the query starts no further down than the query's low end
        // less the longest sorted extent.
        const uint32_t first = start[g.bucketOf(floatAtOrBelow(double(lo) - g.reach))];
        const uint32_t last = start[g.bucketOf(hi) + 1];
        for (uint32_t i = first; i < last; ++i) {
            const SweepEntry& e = entries[i];
            const SweepBounds<alongY> pb(e.shape);
            // One branch for the four sides (all bounds are finite).
            if (!((pb.lo <= hi) & (lo <= pb.hi) & (pb.olo <= ohi) & (olo <= pb.ohi))) continue;
            testPair<false>(world, a, e.proxy, ca, e.shape);
        }
    };
    // Most of a layer lies away from the other: the colliders within the other's bounds are
    // picked out first, without a branch per collider.
    constexpr uint32_t kPicks = 256;
    uint32_t picked[kPicks];
    const uint32_t kb = layerBegin_[plan.query], ke = layerBegin_[plan.query + 1];
    // Lane by lane: minx <= gx1, miny <= gy1, maxx >= gx0, maxy >= gy0 (the other half of
    // each comparison holds for every finite bound).
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const F4 upper{gx1, gy1, kInf, kInf}, lower{-kInf, -kInf, gx0, gy0};
    auto inside = [&](uint32_t a) {
        F4 pa;
        std::memcpy(&pa, &proxies[a], sizeof pa);
        const I4 in = (pa <= upper) & (pa >= lower);
#if defined(__SSE__)
        F4 lanes;
        std::memcpy(&lanes, &in, sizeof lanes);
        return uint32_t(__builtin_ia32_movmskps(lanes) == 15);
#else
        uint64_t half[2];
        std::memcpy(half, &in, sizeof half);
        return uint32_t((half[0] & half[1]) == ~uint64_t(0));
#endif
    };
    // A layer's proxies are in order; usually they follow one another as well.
    const bool together = kb < ke && order[ke - 1] - order[kb] == ke - 1 - kb;
    const uint32_t offset = kb < ke ? order[kb] - kb : 0;
    for (uint32_t k = kb; k < ke;) {
        const uint32_t end = std::min(ke, k + kPicks);
        uint32_t m = 0;
        if (together) {
            for (; k < end; ++k) {
                const uint32_t a = k + offset;
                picked[m] = a;
                m += inside(a);
            }
        } else {
            for (; k < end; ++k) {
                const uint32_t a = order[k];
                picked[m] = a;
                m += inside(a);
            }
        }
        for (uint32_t t = 0; t < m; ++t) query(picked[t]);
    }
}

template <bool alongY>
void PhysicsWorld::findPairsWithin(World& world, int layer) {
    // Each collider against those after it in bucket order up to the bucket of its high end:
    // a later one that starts in an earlier bucket cannot be, and one in the same bucket that
    // starts below it is met from both sides, so each pair is met once.
    const Grid& g = grids_[layer];
    const uint32_t* const start = cellStart_.data() + g.base;
    const SweepEntry* const entries = entries_.data() + g.entryBase;
    for (uint32_t i = 0, n = g.entryCount; i < n; ++i) {
        const SweepEntry ea = entries[i];
        const SweepBounds<alongY> pa(ea.shape);
        const uint32_t last = start[g.bucketOf(pa.hi) + 1];
        for (uint32_t j = i + 1; j < last; ++j) {
            const SweepEntry& eb = entries[j];
            const SweepBounds<alongY> pb(eb.shape);
            if (!((pb.lo <= pa.hi) & (pa.lo <= pb.hi) & (pb.olo <= pa.ohi) & (pa.olo <= pb.ohi))) continue;
            testPair<true>(world, ea.proxy, eb.proxy, ea.shape, eb.shape);
        }
    }
}

void PhysicsWorld::findPairs(World& world) {
    eventCount_ = 0;
    touching_.clear();
    for (const Plan& plan : pairPlan_) {
        if (plan.direct)
            findPairsDirect(world, plan);
        else if (plan.query == plan.grid) {
            if (grids_[plan.grid].alongY)
                findPairsWithin<true>(world, plan.query);
            else
                findPairsWithin<false>(world, plan.query);
        } else if (grids_[plan.grid].alongY) {
            findPairsSorted<true>(world, plan);
        } else {
            findPairsSorted<false>(world, plan);
        }
    }
    // Colliders too long for their layer's buckets: against every collider of a touching layer.
    for (uint32_t a : oversizeList_) {
        const int la = layerOf_[a];
        const Proxy pa = proxies_[a];
        for (int lb = 0; lb < kLayerCount; ++lb) {
            if (!physics::layersCollide(la, lb)) continue;
            for (uint32_t k = layerBegin_[lb], ke = layerBegin_[lb + 1]; k < ke; ++k) {
                uint32_t b = order_[k];
                if (b == a || ((flags_[b] & kOversize) && b < a)) continue;
                const Proxy& pb = proxies_[b];
                if (pa.minx > pb.maxx || pb.minx > pa.maxx || pa.miny > pb.maxy || pb.miny > pa.maxy) continue;
                testPair<true>(world, a, b, compact_[a], compact_[b]);
            }
        }
    }
    recordContacts();
    stats_.overlaps = previousCount_;
    stats_.began = eventCount_;
}

// Whether any component on the object has a trigger handler: the world keeps the count in
// the object's data, so the components themselves (scattered over the heap) are not touched.
bool PhysicsWorld::hasTriggerHandler(World& world, uint32_t obj) const {
    return world.data(world.ref(obj).id()).triggerHandlers != 0;
}

[[gnu::always_inline]] inline void PhysicsWorld::deliverSide(World& world, uint32_t proxy, Collider& other) {
    const uint8_t flags = flags_[proxy];
    if (flags & kListens) world.deliverTrigger(world.ref(objIndex_[proxy]), other);
    if (!(flags & kRoot)) deliverToBody(world, proxy, other);  // a root's body, if any, is on the same object
}

void PhysicsWorld::deliverToBody(World& world, uint32_t proxy, Collider& other) {
    const uint32_t obj = objIndex_[proxy];
    const uint32_t body = bodyOf(world, proxy);
    if (body != kNoObject && body != obj && hasTriggerHandler(world, body))
        world.deliverTrigger(world.ref(body), other);
}

void PhysicsWorld::deliver(World& world) {
    // Every contact of the step is known before the first handler runs; handlers may remove
    // colliders and bodies, which only goes at the end of the frame.
    if (eventCount_ == 0) return;
    // Whether a collider's object listens was read when it was gathered: components added
    // since have not started and do not hear this step's contacts, and those removed still do
    // (they go at the end of the frame). A contact nobody hears is passed over untouched.
    const size_t n = eventCount_;
    auto heard = [&](const Event& e) {
        const uint8_t fa = flags_[e.proxyA], fb = flags_[e.proxyB];
        return ((fa | fb) & kListens) || !(fa & fb & kRoot);  // below a body, the body may listen
    };
    // The contacts lie in slot order, their colliders anywhere: what the next ones read is
    // fetched ahead, the records of the step far ahead, then the components and the objects
    // (the listening side's, with its list of components) they name.
    const uint8_t* const flags = flags_.data();
    const uint32_t* const objIndex = objIndex_.data();
    constexpr size_t kFar = 16, kNear = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kFar < n) {
            const Event& ahead = events_[i + kFar];
            __builtin_prefetch(flags + ahead.proxyA);
            __builtin_prefetch(flags + ahead.proxyB);
            __builtin_prefetch(objIndex + ahead.proxyA);
            __builtin_prefetch(objIndex + ahead.proxyB);
        }
        if (i + kNear < n) {
            const Event& ahead = events_[i + kNear];
            world.prefetchComponent(ahead.a);
            world.prefetchComponent(ahead.b);
            const World::ObjectData* const objects = world.objectSlots();  // handlers may add objects
            for (const uint32_t proxy : {ahead.proxyA, ahead.proxyB}) {
                if (!(flags[proxy] & kListens)) continue;
                const World::ObjectData* d = objects + objIndex[proxy];
                __builtin_prefetch(d);
                __builtin_prefetch(&d->components);
            }
        }
        const Event e = events_[i];
        if (!heard(e)) continue;
        uint32_t typeA = 0, typeB = 0;
        auto* a = static_cast<Collider*>(world.component(e.a, typeA));
        auto* b = static_cast<Collider*>(world.component(e.b, typeB));
        if (!a || !b) continue;
        deliverSide(world, e.proxyA, *b);
        deliverSide(world, e.proxyB, *a);
    }
}

// ------------------------------------------------------------------ queries

namespace physics {

std::optional<RayHit> raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance) {
    Vec3 dir = direction.normalized();
    if (dir.lengthSquared() == 0 || !(maxDistance >= 0) || !finite(origin)) return std::nullopt;
    std::optional<RayHit> best;
    PhysicsWorld::Shape s;
    for (const ComponentType* t : {boxType(), sphereType()}) {
        for (Component* comp : world.componentsOf(*t)) {
            auto* c = static_cast<Collider*>(comp);
            if (!c->enabled) continue;
            ObjectId id = c->object().id();
            const World::ObjectData& d = world.data(id);
            if (!objectTakesPart(d) || d.layer == kIgnoreRaycastLayer) continue;
            shapeFrom(matrixOf(world, id, d), *c, t == boxType(), s);
            float hit = rayShape(s, origin, dir);
            if (hit < 0 || hit > maxDistance) continue;
            if (best && hit >= best->distance) continue;
            best = RayHit{c, origin + dir * hit, hit};
        }
    }
    return best;
}

Collider* overlapPoint2D(World& world, Vec2 point) {
    for (Component* comp : world.componentsOf<BoxCollider2D>()) {
        auto* c = static_cast<BoxCollider2D*>(comp);
        if (!c->enabled) continue;
        ObjectId id = c->object().id();
        const World::ObjectData& d = world.data(id);
        if (!objectTakesPart(d) || d.layer == kIgnoreRaycastLayer) continue;
        Affine m = matrixOf(world, id, d);
        // The point in the box's own plane, in its local x/y.
        Vec3 u = m.c0, v = m.c1;
        Vec3 rel = Vec3{point.x, point.y, 0} - m.apply({c->offset.x, c->offset.y, 0});
        rel.z = 0;
        float det = u.x * v.y - u.y * v.x;
        if (std::fabs(det) < 1e-20f) continue;
        float lx = (rel.x * v.y - rel.y * v.x) / det;
        float ly = (u.x * rel.y - u.y * rel.x) / det;
        if (absf(lx) <= absf(c->size.x) * 0.5f && absf(ly) <= absf(c->size.y) * 0.5f) return c;
    }
    for (Component* comp : world.componentsOf<CircleCollider2D>()) {
        auto* c = static_cast<CircleCollider2D*>(comp);
        if (!c->enabled) continue;
        ObjectId id = c->object().id();
        const World::ObjectData& d = world.data(id);
        if (!objectTakesPart(d) || d.layer == kIgnoreRaycastLayer) continue;
        Affine m = matrixOf(world, id, d);
        Vec3 centre = m.apply({c->offset.x, c->offset.y, 0});
        float scale = std::max(Vec2{m.c0.x, m.c0.y}.length(), Vec2{m.c1.x, m.c1.y}.length());
        float r = absf(c->radius) * scale;
        float dx = point.x - centre.x, dy = point.y - centre.y;
        if (dx * dx + dy * dy <= r * r) return c;
    }
    return nullptr;
}

}  // namespace physics

}  // namespace engine
