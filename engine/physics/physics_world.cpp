#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using Shape = PhysicsWorld::Shape;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Bit b of gMask[a]: layers a and b touch. Every pair touches until the settings say otherwise.
// One matrix a thread: a world is set up and stepped on one thread, and several worlds may run
// at once on threads of their own, each having loaded the settings for itself.
thread_local uint32_t gMask[kLayerCount] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                                            ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
                                            ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

bool validLayer(int l) {
    return l >= 0 && l < kLayerCount;
}

Vec3 absv(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// Whether the corners of a box (centre c, half extents e of 0 or more) are finite: the
// farther one lies |c| + e from 0 on each axis.
bool finiteCorners(Vec3 c, Vec3 e) {
    constexpr float kMax = std::numeric_limits<float>::max();
    return std::fabs(c.x) + e.x <= kMax && std::fabs(c.y) + e.y <= kMax && std::fabs(c.z) + e.z <= kMax;
}

const ComponentType& boxType() {
    return ComponentRegistry::typeOf<BoxCollider>();
}
const ComponentType& sphereType() {
    return ComponentRegistry::typeOf<SphereCollider>();
}

// ------------------------------------------------------------------ shapes

// The shape of a collider whose object's world matrix only scales by `scale` along the world
// axes and moves by `move`.
inline Shape alignedShape(Vec3 scale, Vec3 move, const Collider& c, bool isBox) {
    Shape s;
    s.center = {scale.x * c.center.x + move.x, scale.y * c.center.y + move.y, scale.z * c.center.z + move.z};
    Vec3 ext;
    if (isBox) {
        const Vec3 size = static_cast<const BoxCollider&>(c).size;
        ext = {std::fabs(scale.x * (size.x * 0.5f)), std::fabs(scale.y * (size.y * 0.5f)),
               std::fabs(scale.z * (size.z * 0.5f))};
    } else {
        s.kind = Shape::Sphere;
        const float r = std::fabs(static_cast<const SphereCollider&>(c).radius) *
                        std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        ext = {r, r, r};
    }
    s.ext = ext;
    return s;
}

// The shape of a collider whose object has the world matrix m, turned or not. A sphere keeps its
// roundness: its radius grows with the largest of the matrix's scales.
Shape matrixShape(const Affine& m, const Collider& c, bool isBox) {
    if (m.c0.y == 0 && m.c0.z == 0 && m.c1.x == 0 && m.c1.z == 0 && m.c2.x == 0 && m.c2.y == 0)
        return alignedShape({m.c0.x, m.c1.y, m.c2.z}, m.t, c, isBox);  // the general sums less their zero terms
    Shape s;
    s.center = m.apply(c.center);
    if (!isBox) {
        s.kind = Shape::Sphere;
        const float r = std::fabs(static_cast<const SphereCollider&>(c).radius) *
                        std::max({m.c0.length(), m.c1.length(), m.c2.length()});
        s.ext = {r, r, r};
        return s;
    }
    const Vec3 size = static_cast<const BoxCollider&>(c).size;
    s.aligned = false;
    s.side[0] = m.c0 * (size.x * 0.5f);
    s.side[1] = m.c1 * (size.y * 0.5f);
    s.side[2] = m.c2 * (size.z * 0.5f);
    s.ext = absv(s.side[0]) + absv(s.side[1]) + absv(s.side[2]);
    return s;
}

// Whether an object is a root without a turn: its world matrix then only scales and moves.
bool unturnedRoot(const World::ObjectData& d) {
    const Quat& q = d.localRotation;
    return d.parent == World::kNone && q.x == 0 && q.y == 0 && q.z == 0;
}

// The world shape of a box or sphere collider on the object.
Shape shapeOf(const World& world, ObjectId object, const Collider& c, bool isBox) {
    const World::ObjectData& d = world.data(object);
    if (unturnedRoot(d)) return alignedShape(d.localScale, d.localPosition, c, isBox);
    return matrixShape(world.worldMatrix(object), c, isBox);
}

// Two boxes, at least one of them turned: the separating axis test over the 3 + 3 face
// normals and the 9 edge cross products, in a's frame.
bool boxesOverlap(const Shape& sa, const Shape& sb) {
    const Shape::Frame a = sa.frame(), b = sb.frame();
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = dot(a.axis[i], b.axis[j]);
            AR[i][j] = std::fabs(R[i][j]) + 1e-6f;  // near-parallel edges give no false axis
        }
    const Vec3 d = sb.center - sa.center;
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            const float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            const float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tt) > ra + rb) return false;
        }
    }
    return true;
}

// A sphere against a turned box: how far its centre lies outside the box along the box's axes.
bool sphereTurnedBoxOverlap(const Shape& s, const Shape& box) {
    const Shape::Frame b = box.frame();
    const Vec3 d = s.center - box.center;
    const float h[3] = {b.half.x, b.half.y, b.half.z};
    float dist2 = 0;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(dot(d, b.axis[i])) - h[i];
        if (excess > 0) dist2 += excess * excess;
    }
    return dist2 <= s.ext.x * s.ext.x;
}

// A ray from o along the unit direction dir against a shape: the distance at which it enters
// (0 when it starts inside), or -1 when it misses.
float rayShape(const Shape& s, Vec3 o, Vec3 dir) {
    if (s.kind == Shape::Sphere) {
        const Vec3 m = o - s.center;
        const float b = dot(m, dir);
        const float c = m.lengthSquared() - s.ext.x * s.ext.x;
        if (c <= 0) return 0;
        if (b > 0) return -1;
        const float disc = b * b - c;
        if (disc < 0) return -1;
        return -b - std::sqrt(disc);
    }
    const Shape::Frame box = s.frame();
    float tmin = 0, tmax = kInf;
    const Vec3 p = s.center - o;
    const float h[3] = {box.half.x, box.half.y, box.half.z};
    for (int i = 0; i < 3; ++i) {
        const float e = dot(box.axis[i], p);
        const float f = dot(box.axis[i], dir);
        if (std::fabs(f) > 1e-12f) {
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
    for (auto& m : gMask) m = ~0u;
}

}  // namespace physics

// ------------------------------------------------------------------ the step

PhysicsWorld::Shape::Frame PhysicsWorld::Shape::frame() const {
    if (aligned) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ext};
    Frame f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {side[0].length(), side[1].length(), side[2].length()}};
    const float h[3] = {f.half.x, f.half.y, f.half.z};
    for (int i = 0; i < 3; ++i)
        if (h[i] > 1e-20f) f.axis[i] = side[i] / h[i];  // a side of no length keeps the world's axis
    return f;
}

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::reset() {
    previous_.assign(kEnd, Contact{kNoKey, 0});
}

bool PhysicsWorld::worldShape(World& world, const Collider& c, Shape& out) {
    const ComponentType& t = c.type();
    if (&t != &boxType() && &t != &sphereType()) return false;
    out = engine::shapeOf(world, c.object().id(), c, &t == &boxType());
    return true;
}

void PhysicsWorld::step(World& world, float dt) {
    if (!(dt > 0.f)) return;
    if (world_ != &world) {
        world_ = &world;
        reset();
    }
    ++step_;
    stats_ = {};
    integrate(world, dt);
    gather(world);
    bucketStart_.clear();
    entries_.clear();
    wide_.clear();
    touching_.clear();
    for (int la = 0; la < kLayerCount; ++la)
        for (int lb = la; lb < kLayerCount; ++lb) {
            if (layerProxies_[la].empty() || layerProxies_[lb].empty()) continue;
            if (!physics::layersCollide(la, lb)) continue;
            if (la == lb)
                pairsWithin(world, la);
            else
                pairsBetween(world, la, lb);
        }
    recordContacts();
    deliver(world);
}

void PhysicsWorld::integrate(World& world, float dt) {
    const Vec3 fall = gravity_ * dt;
    const std::vector<Component*>& bodies = world.componentsOf<RigidBody>();
    const std::vector<uint32_t>& objects = world.objectsOf(ComponentRegistry::typeOf<RigidBody>());
    for (size_t k = 0; k < bodies.size(); ++k) {
        auto& rb = static_cast<RigidBody&>(*bodies[k]);
        if (rb.isKinematic) continue;
        World::ObjectData& d = world.objectSlots()[objects[k]];
        if (!d.activeInHierarchy) continue;
        Vec3 v = rb.velocity;
        if (rb.useGravity) v += fall;
        if (rb.drag > 0.f) v *= 1.f / (1.f + rb.drag * dt);
        rb.velocity = v;
        if (d.parent == World::kNone) {
            d.localPosition += v * dt;
        } else {
            const ObjectId id = world.ref(objects[k]).id();
            world.setWorldPosition(id, world.worldPosition(id) + v * dt);
        }
        ++stats_.bodies;
    }
}

// Gathers the colliders of one class (boxes or spheres) that take part in the step, from proxy
// n on.
void PhysicsWorld::keepSides(uint32_t proxy, const Shape& s) {
    turnedAt_[proxy] = uint32_t(turned_.size());
    turned_.insert(turned_.end(), s.side, s.side + 3);
}

template <bool isBox>
uint32_t PhysicsWorld::gatherClass(World& world, uint32_t n) {
    const std::vector<Component*>& list = world.componentsOf(isBox ? boxType() : sphereType());
    const uint32_t* const objects = world.objectsOf(isBox ? boxType() : sphereType()).data();
    const World::ObjectData* const slots = world.objectSlots();
    Bounds* const bounds = bounds_.data();
    Proxy* const proxies = proxies_.data();
    Collider** const components = components_.data();
    const auto keep = [&](const Shape& s, Collider& c, uint32_t object) {
        if (!finiteCorners(s.center, s.ext)) return;
        const World::ObjectData& d = slots[object];
        uint8_t flags = (isBox ? kBox : 0) | (c.isTrigger ? kTrigger : 0) | (d.parent == World::kNone ? kRoot : 0);
        if (!s.aligned) {
            flags |= kTurned;
            keepSides(n, s);
        }
        bounds[n].center = s.center;
        bounds[n].ext = s.ext;
        proxies[n] = {c.id(), {object, d.gen}, flags};
        components[n] = &c;
        layerProxies_[d.layer].push_back(n);
        ++n;
    };
    laterObjects_.clear();
    laterColliders_.clear();
    for (size_t k = 0, count = list.size(); k < count; ++k) {
        // The object first: its index is at hand without reading the collider.
        const World::ObjectData& d = slots[objects[k]];
        if (!d.activeInHierarchy || !validLayer(d.layer) || gMask[d.layer] == 0) continue;
        auto& c = static_cast<Collider&>(*list[k]);
        if (!c.enabled) continue;
        if (unturnedRoot(d)) {
            keep(alignedShape(d.localScale, d.localPosition, c, isBox), c, objects[k]);
        } else {
            laterObjects_.push_back(objects[k]);
            laterColliders_.push_back(&c);
        }
    }
    // The others' world matrices at once: the parts of one figure share their parents.
    matrices_.resize(laterObjects_.size());
    world.worldMatrices(laterObjects_.data(), laterObjects_.size(), matrices_.data());
    for (size_t k = 0; k < laterObjects_.size(); ++k)
        keep(matrixShape(matrices_[k], *laterColliders_[k], isBox), *laterColliders_[k], laterObjects_[k]);
    return n;
}

void PhysicsWorld::gather(World& world) {
    // The arrays only grow, and are written by index.
    const size_t most = world.componentsOf(boxType()).size() + world.componentsOf(sphereType()).size();
    if (bounds_.size() < most) {
        bounds_.resize(most);
        proxies_.resize(most);
        components_.resize(most);
        turnedAt_.resize(most);
    }
    turned_.clear();
    for (auto& proxies : layerProxies_) proxies.clear();
    const uint32_t n = gatherClass<false>(world, gatherClass<true>(world, 0));
    freedAtGather_ = world.componentsFreed();
    body_.assign(n, kUnknown);
    stats_.colliders = n;
}

Shape PhysicsWorld::shapeOf(uint32_t proxy, const Bounds& b) const {
    Shape s;
    s.kind = proxies_[proxy].flags & kBox ? Shape::Box : Shape::Sphere;
    s.center = b.center;
    s.ext = b.ext;
    if (proxies_[proxy].flags & kTurned) {
        s.aligned = false;
        for (int k = 0; k < 3; ++k) s.side[k] = turned_[turnedAt_[proxy] + k];
    }
    return s;
}

// ------------------------------------------------------------------ pairs

namespace {
// About this many buckets to a mean width, at most about two per collider; a collider wider
// than kWideOverMean mean widths is kept out of the buckets.
constexpr double kBucketsPerMean = 4;
constexpr double kWideOverMean = 8;
}  // namespace

uint32_t PhysicsWorld::Grid::bucketOf(float x) const {
    const float f = (x - lo) * inv;  // NaN only when there is a single bucket
    if (!(f > 0)) return 0;
    if (f >= float(last)) return last;
    return uint32_t(f);
}

const PhysicsWorld::Grid& PhysicsWorld::grid(int layer) {
    Grid& g = grids_[layer];
    if (g.step == step_) return g;
    g = {};
    g.step = step_;
    const uint32_t* const members = layerProxies_[layer].data();
    const uint32_t n = uint32_t(layerProxies_[layer].size());
    // The buckets are sized by the mean width of up to 64 of the colliders, taken evenly.
    const uint32_t every = n / 64 + 1;
    double widths = 0;
    for (uint32_t k = 0; k < n; k += every) widths += 2 * bounds_[members[k]].ext.x;
    const double mean = widths / ((n + every - 1) / every);
    const float wide = float(kWideOverMean * mean);
    // The loops below work in locals and set the grid's fields once at the end.
    Rect bounds = g.bounds;
    for (uint32_t k = 0; k < n; ++k) bounds = bounds.merged(bounds_[members[k]].rect());
    g.bounds = bounds;
    const double range = double(bounds.hix) - double(bounds.lox);
    const double buckets = std::clamp(mean > 0 ? range / (mean / kBucketsPerMean) + 1 : 1, 1.0, 2.0 * n + 16);
    g.lo = bounds.lox;
    g.last = uint32_t(buckets) - 1;
    if (g.last > 0 && range > 0 && std::isfinite(float(double(g.last + 1) / range)))
        g.inv = float(double(g.last + 1) / range);
    else
        g.last = 0;
    // A counting sort by bucket: count, then place.
    g.starts = uint32_t(bucketStart_.size());
    bucketStart_.resize(bucketStart_.size() + g.last + 2, 0);
    uint32_t* const start = bucketStart_.data() + g.starts;
    g.wideFirst = uint32_t(wide_.size());
    bucketOfProxy_.resize(n);
    float reach = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const Rect r = bounds_[members[k]].rect();
        if (r.hix - r.lox > wide) {
            wide_.push_back(members[k]);
            bucketOfProxy_[k] = kNone;
            continue;
        }
        reach = std::max(reach, r.hix - r.lox);
        bucketOfProxy_[k] = g.bucketOf(r.lox);
        ++start[bucketOfProxy_[k] + 1];
    }
    g.wideCount = uint32_t(wide_.size()) - g.wideFirst;
    // The widths above are rounded: one float more covers every one of them.
    g.reach = std::nextafter(reach, kInf);
    for (uint32_t c = 0; c <= g.last; ++c) start[c + 1] += start[c];
    g.first = uint32_t(entries_.size());
    g.count = n - g.wideCount;
    entries_.resize(entries_.size() + g.count);
    // Placing moves each start to the end of its bucket, which is the next bucket's start.
    for (uint32_t k = 0; k < n; ++k)
        if (bucketOfProxy_[k] != kNone)
            entries_[g.first + start[bucketOfProxy_[k]]++] = {bounds_[members[k]], members[k]};
    for (uint32_t c = g.last + 1; c > 0; --c) start[c] = start[c - 1];
    start[0] = 0;
    return g;
}

void PhysicsWorld::pairsWithin(World& world, int layer) {
    const Grid& g = grid(layer);
    const uint32_t* const start = bucketStart_.data() + g.starts;
    const Entry* const entries = entries_.data() + g.first;
    // Each collider against those after it in bucket order, up to the bucket of its high end: a
    // collider that begins in an earlier bucket came before it and has met it already.
    for (uint32_t i = 0; i < g.count; ++i) {
        const Entry& ea = entries[i];
        const Rect ra = ea.b.rect();
        for (uint32_t j = i + 1, end = start[g.bucketOf(ra.hix) + 1]; j < end; ++j)
            if (ra.meets(entries[j].b.rect())) testPair(world, ea.proxy, entries[j].proxy, ea.b, entries[j].b);
    }
    // The wide ones against all the others.
    for (uint32_t w = g.wideFirst; w < g.wideFirst + g.wideCount; ++w) {
        const Bounds& bw = bounds_[wide_[w]];
        const Rect r = bw.rect();
        for (uint32_t i = 0; i < g.count; ++i)
            if (r.meets(entries[i].b.rect())) testPair(world, wide_[w], entries[i].proxy, bw, entries[i].b);
        for (uint32_t v = w + 1; v < g.wideFirst + g.wideCount; ++v)
            if (r.meets(bounds_[wide_[v]].rect())) testPair(world, wide_[w], wide_[v], bw, bounds_[wide_[v]]);
    }
}

void PhysicsWorld::pairsBetween(World& world, int la, int lb) {
    // The larger layer looks up its colliders among the other's, sorted (the cheaper to sort);
    // only those within the other layer's bounds can touch it (arrows in flight far above the
    // enemies never look).
    const size_t na = layerProxies_[la].size(), nb = layerProxies_[lb].size();
    const int asks = na >= nb ? la : lb, other = na >= nb ? lb : la;
    const Grid& g = grid(other);
    const Rect bounds = g.bounds;
    // Which ones lie within follows no pattern a branch could guess: each is written down and
    // the count says whether it stays.
    asking_.resize(layerProxies_[asks].size());
    size_t found = 0;
    for (uint32_t i : layerProxies_[asks]) {
        const Rect r = bounds_[i].rect();
        asking_[found] = i;
        found += (r.loy <= bounds.hiy) & (bounds.loy <= r.hiy) & (r.lox <= bounds.hix) & (bounds.lox <= r.hix);
    }
    for (size_t k = 0; k < found; ++k) lookUp(world, g, asking_[k]);
}

inline void PhysicsWorld::lookUp(World& world, const Grid& g, uint32_t proxy) {
    const Bounds b = bounds_[proxy];
    const Rect r = b.rect();
    // A collider that reaches r begins no further left than r's low end less the widest one;
    // rounded down, so that no rounding leaves it out.
    const uint32_t from = g.bucketOf(std::nextafter(r.lox - g.reach, -kInf));
    const uint32_t* const start = bucketStart_.data() + g.starts;
    const Entry* const entries = entries_.data() + g.first;
    for (uint32_t i = start[from], end = start[g.bucketOf(r.hix) + 1]; i < end; ++i)
        if (r.meets(entries[i].b.rect())) testPair(world, proxy, entries[i].proxy, b, entries[i].b);
    for (uint32_t w = g.wideFirst; w < g.wideFirst + g.wideCount; ++w)
        if (r.meets(bounds_[wide_[w]].rect())) testPair(world, proxy, wide_[w], b, bounds_[wide_[w]]);
}

// The nearest object at or above the collider's that carries a rigid body, or none.
ObjectId PhysicsWorld::bodyOf(World& world, uint32_t proxy) {
    ObjectId& body = body_[proxy];
    if (body == kUnknown) {
        body = {};
        for (ObjectRef o(&world, proxies_[proxy].object); o; o = o.parent()) {
            if (o.getComponent<RigidBody>()) {
                body = o.id();
                break;
            }
        }
    }
    return body;
}

bool PhysicsWorld::sameBody(World& world, uint32_t a, uint32_t b) {
    const ObjectId body = bodyOf(world, a);
    return !body.isNone() && body == bodyOf(world, b);
}

// The same for a pair with a turned box.
bool PhysicsWorld::turnedOverlap(uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb) const {
    const Shape sa = shapeOf(a, ba), sb = shapeOf(b, bb);
    if (sa.kind == Shape::Box && sb.kind == Shape::Box) return boxesOverlap(sa, sb);
    return sa.kind == Shape::Box ? sphereTurnedBoxOverlap(sb, sa) : sphereTurnedBoxOverlap(sa, sb);
}

// Whether two colliders whose bounds meet on x and y overlap; a's slot is the lower.
inline bool PhysicsWorld::overlap(uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb) const {
    if (ba.center.z - ba.ext.z > bb.center.z + bb.ext.z || bb.center.z - bb.ext.z > ba.center.z + ba.ext.z)
        return false;
    const uint8_t fa = proxies_[a].flags, fb = proxies_[b].flags;
    const bool boxA = fa & kBox, boxB = fb & kBox;
    if ((fa | fb) & kTurned) return turnedOverlap(a, b, ba, bb);
    if (boxA && boxB) return true;  // their bounds are the boxes
    if (boxA != boxB) {
        // How far the sphere's centre lies outside the box on each axis.
        const Bounds& sphere = boxA ? bb : ba;
        const Bounds& box = boxA ? ba : bb;
        const Vec3 d = sphere.center - box.center;
        const float ex = std::max(std::fabs(d.x) - box.ext.x, 0.f), ey = std::max(std::fabs(d.y) - box.ext.y, 0.f),
                    ez = std::max(std::fabs(d.z) - box.ext.z, 0.f);
        return ex * ex + ey * ey + ez * ez <= sphere.ext.x * sphere.ext.x;
    }
    const float r = ba.ext.x + bb.ext.x;
    return (ba.center - bb.center).lengthSquared() <= r * r;
}

inline void PhysicsWorld::testPair(World& world, uint32_t a, uint32_t b, const Bounds& ba, const Bounds& bb) {
    const Proxy &pa = proxies_[a], &pb = proxies_[b];
    if (!((pa.flags | pb.flags) & kTrigger) || pa.object == pb.object) return;
    // In slot order, so that the test of two turned boxes sees a pair one way only.
    const ComponentId idA = pa.collider, idB = pb.collider;
    const uint32_t slotA = idA.index, slotB = idB.index;
    const bool inOrder = slotA < slotB;
    if (!(inOrder ? overlap(a, b, ba, bb) : overlap(b, a, bb, ba))) return;
    if (!(pa.flags & pb.flags & kRoot) && sameBody(world, a, b)) return;  // two roots have two bodies at most
    if (inOrder)
        touching_.push_back({uint64_t(slotA) << 32 | slotB, uint64_t(idA.gen) << 32 | idB.gen, a, b});
    else
        touching_.push_back({uint64_t(slotB) << 32 | slotA, uint64_t(idB.gen) << 32 | idA.gen, b, a});
}

// ------------------------------------------------------------------ contacts

namespace {
// Sorts the pairs by their keys: a radix sort, 8 bits at a time, passing over the digits that
// all the keys share. The counts of all eight digits are taken in one pass over the pairs.
template <class Item>
void sortByKey(std::vector<Item>& items, std::vector<Item>& scratch) {
    if (items.empty()) return;
    uint32_t start[8][257] = {};
    for (const Item& it : items)
        for (int digit = 0; digit < 8; ++digit) ++start[digit][((it.key >> (8 * digit)) & 0xFF) + 1];
    scratch.resize(items.size());
    for (int digit = 0; digit < 8; ++digit) {
        const int shift = 8 * digit;
        uint32_t* const at = start[digit];
        if (at[((items.front().key >> shift) & 0xFF) + 1] == items.size()) continue;  // every key has this digit
        for (int d = 1; d <= 256; ++d) at[d] += at[d - 1];
        for (const Item& it : items) scratch[at[(it.key >> shift) & 0xFF]++] = it;
        items.swap(scratch);
    }
}
}  // namespace

void PhysicsWorld::recordContacts() {
    // The pairs touching now, in slot order, against the previous step's: a pair began when
    // the previous step lacks it (or had other components in those slots). The pairs that
    // began are delivered in this same order, however the pairs were found.
    sortByKey(touching_, sortScratch_);
    // Which pairs go on touching and which begin follows no pattern a branch could guess, so
    // the loop decides by counting: each pair is written as kept and as begun, and the counts
    // say which writes stay. The previous list ends in four keys that no pair has (a pair's
    // first slot is below its second), so that the next four can always be compared.
    const size_t n = touching_.size();
    current_.resize(n + kEnd);
    began_.resize(n);
    const Contact* const previous = previous_.data();
    size_t kept = 0, begun = 0, j = 0;
    uint64_t last = kNoKey;
    for (const Touch& t : touching_) {
        // Past the pairs that ended since the last one: mostly none to three.
        size_t ended;
        do {
            ended = size_t(previous[j].key < t.key) + (previous[j + 1].key < t.key) + (previous[j + 2].key < t.key) +
                    (previous[j + 3].key < t.key);
            j += ended;
        } while (ended == kEnd);
        const bool fresh = t.key != last;  // a pair found twice counts once
        const bool touched = (previous[j].key == t.key) & (previous[j].gens == t.gens);  // both read, no branch
        last = t.key;
        current_[kept] = {t.key, t.gens};
        began_[begun] = t;
        kept += fresh;
        begun += fresh & !touched;
    }
    std::fill(current_.begin() + kept, current_.begin() + kept + kEnd, Contact{kNoKey, 0});
    current_.resize(kept + kEnd);
    began_.resize(begun);
    previous_.swap(current_);
    stats_.overlaps = kept;
    stats_.began = began_.size();
}

// The collider of a proxy, or null once it is gone: a handler may replace the scene while the
// contacts of the step are delivered.
Collider* PhysicsWorld::colliderAt(const World& world, uint32_t proxy) const {
    if (world.componentsFreed() == freedAtGather_) return components_[proxy];
    return static_cast<Collider*>(world.component(proxies_[proxy].collider));
}

void PhysicsWorld::deliverSide(World& world, uint32_t proxy, uint32_t otherProxy) {
    const Proxy& side = proxies_[proxy];
    if (Collider* other = colliderAt(world, otherProxy)) world.deliverTrigger({&world, side.object}, *other);
    if (side.flags & kRoot) return;  // a root's body, if any, is on the same object
    const ObjectId body = bodyOf(world, proxy);
    if (!body.isNone() && body != side.object)
        if (Collider* other = colliderAt(world, otherProxy)) world.deliverTrigger({&world, body}, *other);
}

void PhysicsWorld::deliver(World& world) {
    // Every contact of the step is known before the first handler runs; handlers may remove
    // colliders and bodies, which only goes at the end of the frame.
    for (const Touch& t : began_) {
        if (!colliderAt(world, t.a) || !colliderAt(world, t.b)) continue;
        deliverSide(world, t.a, t.b);
        deliverSide(world, t.b, t.a);
    }
}

// ------------------------------------------------------------------ queries

namespace physics {

std::optional<RayHit> raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance) {
    const Vec3 dir = direction.normalized();
    if (dir.lengthSquared() == 0 || !(maxDistance >= 0) || !finite(origin)) return std::nullopt;
    std::optional<RayHit> best;
    for (const ComponentType* type : {&boxType(), &sphereType()}) {
        for (Component* comp : world.componentsOf(*type)) {
            auto* c = static_cast<Collider*>(comp);
            if (!c->enabled) continue;
            const ObjectId id = c->object().id();
            const World::ObjectData& d = world.data(id);
            if (!d.activeInHierarchy || d.layer == kIgnoreRaycastLayer) continue;
            const float hit = rayShape(shapeOf(world, id, *c, type == &boxType()), origin, dir);
            if (hit < 0 || hit > maxDistance || (best && hit >= best->distance)) continue;
            best = RayHit{c, origin + dir * hit, hit};
        }
    }
    return best;
}

Collider* overlapPoint2D(World& world, Vec2 point) {
    auto takesPart = [&](const Collider& c) {
        const World::ObjectData& d = world.data(c.object().id());
        return c.enabled && d.activeInHierarchy && d.layer != kIgnoreRaycastLayer;
    };
    for (Component* comp : world.componentsOf<BoxCollider2D>()) {
        auto* c = static_cast<BoxCollider2D*>(comp);
        if (!takesPart(*c)) continue;
        const Affine m = world.worldMatrix(c->object().id());
        // The point in the box's own plane, in its local x and y.
        const Vec3 u = m.c0, v = m.c1;
        Vec3 rel = Vec3{point.x, point.y, 0} - m.apply({c->offset.x, c->offset.y, 0});
        rel.z = 0;
        const float det = u.x * v.y - u.y * v.x;
        if (std::fabs(det) < 1e-20f) continue;
        const float lx = (rel.x * v.y - rel.y * v.x) / det;
        const float ly = (u.x * rel.y - u.y * rel.x) / det;
        if (std::fabs(lx) <= std::fabs(c->size.x) * 0.5f && std::fabs(ly) <= std::fabs(c->size.y) * 0.5f) return c;
    }
    for (Component* comp : world.componentsOf<CircleCollider2D>()) {
        auto* c = static_cast<CircleCollider2D*>(comp);
        if (!takesPart(*c)) continue;
        const Affine m = world.worldMatrix(c->object().id());
        const Vec3 centre = m.apply({c->offset.x, c->offset.y, 0});
        const float scale = std::max(Vec2{m.c0.x, m.c0.y}.length(), Vec2{m.c1.x, m.c1.y}.length());
        const float r = std::fabs(c->radius) * scale;
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        if (dx * dx + dy * dy <= r * r) return c;
    }
    return nullptr;
}

}  // namespace physics

}  // namespace engine
