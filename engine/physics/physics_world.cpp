#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr uint32_t kNoObject = World::kNone;
constexpr uint32_t kUnknown = 0xFFFFFFFEu;
// A collider that covers more cells than this is kept out of the grid and tested directly.
constexpr int64_t kMaxCellsPerProxy = 64;

// Bit b of gMask[a]: layers a and b touch. Every pair touches until the settings say otherwise.
uint32_t gMask[kLayerCount] = {
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};

inline bool validLayer(int l) { return l >= 0 && l < kLayerCount; }

inline int32_t cellOf(float v, float inv) {
    float f = std::floor(v * inv);
    if (!(f > -1e9f)) return -1000000000;
    if (f > 1e9f) return 1000000000;
    return int32_t(f);
}

inline uint32_t cellHash(int32_t cx, int32_t cy, uint32_t layer) {
    uint32_t h = uint32_t(cx) * 0x9E3779B1u ^ uint32_t(cy) * 0x85EBCA77u ^ layer * 0xC2B2AE3Du;
    return h ^ (h >> 15);
}

inline uint64_t mix64(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

inline float absf(float v) { return v < 0 ? -v : v; }
inline Vec3 absv(Vec3 v) { return {absf(v.x), absf(v.y), absf(v.z)}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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

// Builds the world shape of a box or sphere collider from its object's matrix.
void shapeFrom(const Affine& m, const Collider& c, bool isBox, PhysicsWorld::Shape& s) {
    s.center = m.apply(c.center);
    if (isBox) {
        const Vec3 size = static_cast<const BoxCollider&>(c).size;
        s.kind = PhysicsWorld::Shape::Box;
        Vec3 v[3] = {m.c0 * (size.x * 0.5f), m.c1 * (size.y * 0.5f), m.c2 * (size.z * 0.5f)};
        s.aligned = m.c0.y == 0 && m.c0.z == 0 && m.c1.x == 0 && m.c1.z == 0 && m.c2.x == 0 && m.c2.y == 0;
        const Vec3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        Vec3 ext;
        if (s.aligned) {
            s.half = {absf(v[0].x), absf(v[1].y), absf(v[2].z)};
            for (int i = 0; i < 3; ++i) s.axis[i] = basis[i];
            ext = s.half;
        } else {
            float h[3];
            for (int i = 0; i < 3; ++i) {
                h[i] = v[i].length();
                s.axis[i] = h[i] > 1e-20f ? v[i] / h[i] : basis[i];
            }
            s.half = {h[0], h[1], h[2]};
            ext = absv(v[0]) + absv(v[1]) + absv(v[2]);
        }
        s.radius = 0;
        s.lo = s.center - ext;
        s.hi = s.center + ext;
    } else {
        s.kind = PhysicsWorld::Shape::Sphere;
        s.aligned = true;
        float scale = std::max({m.c0.length(), m.c1.length(), m.c2.length()});
        s.radius = absf(static_cast<const SphereCollider&>(c).radius) * scale;
        s.half = {s.radius, s.radius, s.radius};
        Vec3 r{s.radius, s.radius, s.radius};
        s.lo = s.center - r;
        s.hi = s.center + r;
    }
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

bool objectTakesPart(const World::ObjectData& d) { return d.used && d.activeInHierarchy && !d.asset; }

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

// ------------------------------------------------------------------ the contact table

// Pairs of colliders touching in one step: open addressing, cleared by a stamp.
struct PhysicsWorld::PairTable {
    struct Slot {
        uint64_t key;
        uint64_t gens;
        uint32_t stamp;
    };
    std::vector<Slot> slots;
    uint32_t stamp = 0;
    size_t count = 0;

    void begin(size_t expected) {
        ++stamp;
        count = 0;
        if (stamp == 0 || slots.size() < expected * 2 + 16) {
            size_t n = 64;
            while (n < expected * 4 + 16) n <<= 1;
            if (stamp == 0 || n > slots.size()) {
                slots.assign(std::max(n, slots.size()), Slot{0, 0, 0});
                if (stamp == 0) stamp = 1;
            }
        }
    }
    bool contains(uint64_t key, uint64_t gens) const {
        if (count == 0) return false;
        size_t mask = slots.size() - 1;
        for (size_t i = mix64(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.stamp != stamp) return false;
            if (s.key == key && s.gens == gens) return true;
        }
    }
    // True when the pair was not yet in the table.
    bool insert(uint64_t key, uint64_t gens) {
        if ((count + 1) * 2 > slots.size()) grow();
        size_t mask = slots.size() - 1;
        for (size_t i = mix64(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.stamp != stamp) {
                s = {key, gens, stamp};
                ++count;
                return true;
            }
            if (s.key == key && s.gens == gens) return false;
        }
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(std::max<size_t>(64, old.size() * 2), Slot{0, 0, 0});
        uint32_t st = stamp;
        count = 0;
        size_t mask = slots.size() - 1;
        for (const Slot& s : old) {
            if (s.stamp != st) continue;
            for (size_t i = mix64(s.key) & mask;; i = (i + 1) & mask)
                if (slots[i].stamp != st) {
                    slots[i] = s;
                    ++count;
                    break;
                }
        }
    }
};

// ------------------------------------------------------------------ the world

PhysicsWorld::PhysicsWorld() : tables_{new PairTable, new PairTable} {}

PhysicsWorld::~PhysicsWorld() {
    delete tables_[0];
    delete tables_[1];
}

void PhysicsWorld::reset() {
    tables_[0]->count = 0;
    tables_[0]->stamp++;
    tables_[1]->count = 0;
    tables_[1]->stamp++;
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
    for (Component* comp : world.componentsOf(*bodyType())) {
        auto* rb = static_cast<RigidBody*>(comp);
        if (rb->isKinematic) continue;
        ObjectId id = rb->object().id();
        World::ObjectData& d = world.data(id);
        if (!objectTakesPart(d)) continue;
        if (rb->useGravity) rb->velocity.y += kGravity * dt;
        if (rb->drag > 0.f) rb->velocity *= 1.f / (1.f + rb->drag * dt);
        Vec3 move = rb->velocity * dt;
        if (d.parent == World::kNone) d.localPosition += move;
        else world.setWorldPosition(id, world.worldPosition(id) + move);
        ++stats_.bodies;
    }
}

void PhysicsWorld::gather(World& world) {
    staged_.clear();
    for (const ComponentType* t : {boxType(), sphereType()}) {
        bool isBox = t == boxType();
        for (Component* comp : world.componentsOf(*t)) {
            auto* c = static_cast<Collider*>(comp);
            if (!c->enabled) continue;
            ObjectId id = c->object().id();
            const World::ObjectData& d = world.data(id);
            if (!objectTakesPart(d) || !validLayer(d.layer)) continue;
            Staged& s = staged_.emplace_back();
            shapeFrom(matrixOf(world, id, d), *c, isBox, s.shape);
            if (!finite(s.shape.lo) || !finite(s.shape.hi)) {
                staged_.pop_back();
                continue;
            }
            s.id = c->id();
            s.obj = id.index;
            s.layer = d.layer;
            s.trigger = c->isTrigger;
        }
    }
    // Sort by layer (counting sort keeps the order within a layer).
    size_t n = staged_.size();
    uint32_t counts[kLayerCount + 1] = {};
    for (const Staged& s : staged_) ++counts[s.layer + 1];
    layerBegin_.assign(kLayerCount + 1, 0);
    for (int l = 0; l < kLayerCount; ++l) counts[l + 1] += counts[l];
    for (int l = 0; l <= kLayerCount; ++l) layerBegin_[l] = counts[l];
    shapes_.resize(n);
    proxies_.resize(n);
    compIds_.resize(n);
    objIndex_.resize(n);
    trigger_.resize(n);
    body_.assign(n, kUnknown);
    for (const Staged& s : staged_) {
        uint32_t i = counts[s.layer]++;
        shapes_[i] = s.shape;
        proxies_[i] = {s.shape.lo.x, s.shape.lo.y, s.shape.hi.x, s.shape.hi.y, i};
        compIds_[i] = s.id;
        objIndex_[i] = s.obj;
        trigger_[i] = s.trigger;
    }
    stats_.colliders = n;
    // Cell size per layer: the mean size of its colliders.
    for (int l = 0; l < kLayerCount; ++l) {
        uint32_t b = layerBegin_[l], e = layerBegin_[l + 1];
        if (b == e) continue;
        double sum = 0;
        for (uint32_t i = b; i < e; ++i) {
            const Proxy& p = proxies_[i];
            sum += std::max(p.maxx - p.minx, p.maxy - p.miny);
        }
        float cell = float(sum / double(e - b));
        if (!(cell > 1e-4f)) cell = 1e-4f;
        cell_[l] = cell;
        invCell_[l] = 1.f / cell;
    }
}

namespace {
struct Span {
    int32_t x0, y0, x1, y1;
    int64_t cells() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
};
inline Span spanOf(float minx, float miny, float maxx, float maxy, float inv) {
    return {cellOf(minx, inv), cellOf(miny, inv), cellOf(maxx, inv), cellOf(maxy, inv)};
}
}  // namespace

void PhysicsWorld::buildGrid() {
    size_t n = proxies_.size();
    oversize_.assign(n, 0);
    oversizeList_.clear();
    scratch_.clear();
    // Which layers the step needs at all: those that touch some present layer.
    for (int l = 0; l < kLayerCount; ++l) {
        uint32_t b = layerBegin_[l], e = layerBegin_[l + 1];
        if (b == e) continue;
        bool needed = false;
        for (int o = 0; o < kLayerCount && !needed; ++o)
            needed = layerBegin_[o] != layerBegin_[o + 1] && physics::layersCollide(l, o);
        if (!needed) continue;
        float inv = invCell_[l];
        for (uint32_t i = b; i < e; ++i) {
            const Proxy& p = proxies_[i];
            Span s = spanOf(p.minx, p.miny, p.maxx, p.maxy, inv);
            if (s.cells() > kMaxCellsPerProxy) {
                oversize_[i] = 1;
                oversizeList_.push_back(i);
                continue;
            }
            for (int32_t cy = s.y0; cy <= s.y1; ++cy)
                for (int32_t cx = s.x0; cx <= s.x1; ++cx)
                    scratch_.push_back(uint64_t(cellHash(cx, cy, uint32_t(l))) << 32 | i);
        }
    }
    size_t buckets = 64;
    while (buckets < scratch_.size()) buckets <<= 1;
    bucketMask_ = uint32_t(buckets - 1);
    bucketStart_.assign(buckets + 1, 0);
    for (uint64_t e : scratch_) ++bucketStart_[((e >> 32) & bucketMask_) + 1];
    for (size_t i = 0; i < buckets; ++i) bucketStart_[i + 1] += bucketStart_[i];
    entries_.resize(scratch_.size());
    // Fill in place: bucketStart_[b] walks forward and is restored after.
    for (uint64_t e : scratch_) entries_[bucketStart_[(e >> 32) & bucketMask_]++] = uint32_t(e);
    for (size_t i = buckets; i > 0; --i) bucketStart_[i] = bucketStart_[i - 1];
    bucketStart_[0] = 0;
}

uint32_t PhysicsWorld::bodyOf(World& world, uint32_t proxy) {
    uint32_t& cached = body_[proxy];
    if (cached != kUnknown) return cached;
    const ComponentType* rb = bodyType();
    uint32_t found = kNoObject;
    for (uint32_t i = objIndex_[proxy]; i != kNoObject && found == kNoObject;) {
        const World::ObjectData& d = world.data(world.ref(i).id());
        for (ComponentId cid : d.components) {
            Component* c = world.component(cid);
            if (c && &c->type() == rb) {
                found = i;
                break;
            }
        }
        i = d.parent;
    }
    cached = found;
    return found;
}

void PhysicsWorld::testPair(World& world, uint32_t a, uint32_t b) {
    if (!trigger_[a] && !trigger_[b]) return;
    if (objIndex_[a] == objIndex_[b]) return;
    if (!shapesOverlap(shapes_[a], shapes_[b])) return;
    uint32_t ba = bodyOf(world, a);
    if (ba != kNoObject && ba == bodyOf(world, b)) return;
    ComponentId ia = compIds_[a], ib = compIds_[b];
    if (ib.index < ia.index) {
        std::swap(ia, ib);
        std::swap(a, b);
    }
    uint64_t key = uint64_t(ia.index) << 32 | ib.index;
    uint64_t gens = uint64_t(ia.gen) << 32 | ib.gen;
    PairTable& cur = *tables_[current_];
    if (!cur.insert(key, gens)) return;
    if (!tables_[current_ ^ 1]->contains(key, gens)) events_.push_back({ia, ib, a, b});
}

void PhysicsWorld::findPairs(World& world) {
    current_ ^= 1;
    tables_[current_]->begin(tables_[current_ ^ 1]->count);
    events_.clear();

    auto queryGrid = [&](uint32_t qb, uint32_t qe, int g) {
        const float inv = invCell_[g];
        const uint32_t gb = layerBegin_[g], ge = layerBegin_[g + 1];
        const bool same = qb == gb;
        for (uint32_t a = qb; a < qe; ++a) {
            if (oversize_[a]) continue;
            const Proxy pa = proxies_[a];
            Span s = spanOf(pa.minx, pa.miny, pa.maxx, pa.maxy, inv);
            for (int32_t cy = s.y0; cy <= s.y1; ++cy)
                for (int32_t cx = s.x0; cx <= s.x1; ++cx) {
                    uint32_t h = cellHash(cx, cy, uint32_t(g)) & bucketMask_;
                    for (uint32_t k = bucketStart_[h], ke = bucketStart_[h + 1]; k < ke; ++k) {
                        uint32_t b = entries_[k];
                        if (b < gb || b >= ge) continue;
                        if (same && b <= a) continue;
                        const Proxy& pb = proxies_[b];
                        if (pa.minx > pb.maxx || pb.minx > pa.maxx || pa.miny > pb.maxy || pb.miny > pa.maxy)
                            continue;
                        // Report a pair only in the cell holding the corner of their overlap.
                        if (cellOf(std::max(pa.minx, pb.minx), inv) != cx ||
                            cellOf(std::max(pa.miny, pb.miny), inv) != cy)
                            continue;
                        testPair(world, a, b);
                    }
                }
        }
    };

    for (int la = 0; la < kLayerCount; ++la) {
        uint32_t ab = layerBegin_[la], ae = layerBegin_[la + 1];
        if (ab == ae) continue;
        for (int lb = la; lb < kLayerCount; ++lb) {
            uint32_t bb = layerBegin_[lb], be = layerBegin_[lb + 1];
            if (bb == be || !physics::layersCollide(la, lb)) continue;
            if (la == lb) {
                queryGrid(ab, ae, la);
                continue;
            }
            // Query from the side that visits fewer cells of the other side's grid.
            auto cost = [&](uint32_t qb, uint32_t qe, int g) {
                double w = 0, h = 0;
                for (uint32_t i = qb; i < qe; i += std::max<uint32_t>(1, (qe - qb) / 64)) {
                    w += proxies_[i].maxx - proxies_[i].minx;
                    h += proxies_[i].maxy - proxies_[i].miny;
                }
                double samples = std::ceil(double(qe - qb) / std::max<uint32_t>(1, (qe - qb) / 64));
                w /= samples;
                h /= samples;
                return double(qe - qb) * (w * invCell_[g] + 1) * (h * invCell_[g] + 1);
            };
            if (cost(ab, ae, lb) <= cost(bb, be, la)) queryGrid(ab, ae, lb);
            else queryGrid(bb, be, la);
        }
    }
    // Colliders too big for the grid: against every collider of a touching layer.
    for (uint32_t a : oversizeList_) {
        int la = -1;
        for (int l = 0; l < kLayerCount; ++l)
            if (a >= layerBegin_[l] && a < layerBegin_[l + 1]) la = l;
        const Proxy pa = proxies_[a];
        for (int lb = 0; lb < kLayerCount; ++lb) {
            if (!physics::layersCollide(la, lb)) continue;
            for (uint32_t b = layerBegin_[lb], be = layerBegin_[lb + 1]; b < be; ++b) {
                if (b == a || (oversize_[b] && b < a)) continue;
                const Proxy& pb = proxies_[b];
                if (pa.minx > pb.maxx || pb.minx > pa.maxx || pa.miny > pb.maxy || pb.miny > pa.maxy) continue;
                testPair(world, a, b);
            }
        }
    }
    stats_.overlaps = tables_[current_]->count;
    stats_.began = events_.size();
}

namespace {
bool hasTriggerHandler(World& world, uint32_t obj) {
    const World::ObjectData& d = world.data(world.ref(obj).id());
    for (ComponentId cid : d.components) {
        Component* c = world.component(cid);
        if (c && c->type().hasTrigger) return true;
    }
    return false;
}

void deliverSide(World& world, uint32_t obj, uint32_t body, ComponentId otherId) {
    auto* other = static_cast<Collider*>(world.component(otherId));
    if (!other) return;
    if (world.alive(world.ref(obj).id()) && hasTriggerHandler(world, obj)) world.deliverTrigger(world.ref(obj), *other);
    if (body == kNoObject || body == obj) return;
    other = static_cast<Collider*>(world.component(otherId));
    if (other && world.alive(world.ref(body).id()) && hasTriggerHandler(world, body))
        world.deliverTrigger(world.ref(body), *other);
}
}  // namespace

void PhysicsWorld::deliver(World& world) {
    // Every contact of the step is known before the first handler runs; handlers may remove
    // colliders and bodies, which only goes at the end of the frame.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        if (!world.component(e.a) || !world.component(e.b)) continue;
        deliverSide(world, objIndex_[e.proxyA], bodyOf(world, e.proxyA), e.b);
        deliverSide(world, objIndex_[e.proxyB], bodyOf(world, e.proxyB), e.a);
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
