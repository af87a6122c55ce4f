// Small vector, quaternion and colour types in scene units, degrees at the API.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.f;
inline constexpr float kRadToDeg = 180.f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-20f ? *this / l : Vec3{};
    }
};

constexpr Vec3 mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

// Unsigned angle between two directions in degrees, 0 to 180.
float angleBetween(Vec3 a, Vec3 b);
// Spherical interpolation between two directions; t is clamped to [0, 1].
Vec3 slerpDirection(Vec3 from, Vec3 to, float t);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;

    // Rotation from Euler angles in degrees, applied about z, then x, then y.
    static Quat fromEuler(Vec3 degrees);
    static Quat fromAxisAngle(Vec3 axis, float degrees);
    // The shortest rotation that turns direction a into direction b.
    static Quat fromTo(Vec3 a, Vec3 b);
    // The same for an a whose length la is already known (the same figures).
    static Quat fromTo(Vec3 a, float la, Vec3 b);
    // Euler angles in degrees, each in [0, 360).
    Vec3 euler() const;
    Quat operator*(const Quat& o) const;
    Vec3 rotate(Vec3 v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
};

inline Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-20f) return {};
    return {x / l, y / l, z / l, w / l};
}

inline Quat Quat::fromTo(Vec3 a, float la, Vec3 b) {
    // As a.normalized(), with the length at hand.
    Vec3 na = la > 1e-20f ? a / la : Vec3{}, nb = b.normalized();
    float c = dot(na, nb);
    if (c < -0.999999f) {
        Vec3 axis = std::fabs(na.z) < 0.9f ? cross(na, Vec3{0, 0, 1}) : cross(na, Vec3{1, 0, 0});
        return fromAxisAngle(axis, 180.f);
    }
    Vec3 ax = cross(na, nb);
    Quat q{ax.x, ax.y, ax.z, 1.f + c};
    return q.normalized();
}

inline Vec3 Quat::rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.f;
    return v + t * w + cross(u, t);
}

// How far in from each edge of the screen, in pixels.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const ScreenInsets&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine

namespace engine {

// An affine map: three basis columns and a translation (a 3x4 matrix).
struct Affine {
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};

    // Moves by pos, turns by rot and scales by scale (applied in the reverse order).
    static Affine trs(Vec3 pos, Quat rot, Vec3 scale) {
        // No turn (most objects): the columns the rotation gives them, without its arithmetic.
        if (rot.x == 0 && rot.y == 0 && rot.z == 0 && std::isfinite(rot.w))
            return {{scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}, pos};
        return {rot.rotate({scale.x, 0, 0}), rot.rotate({0, scale.y, 0}), rot.rotate({0, 0, scale.z}), pos};
    }
    Vec3 apply(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    Vec3 applyDir(Vec3 d) const { return c0 * d.x + c1 * d.y + c2 * d.z; }
    Affine operator*(const Affine& o) const { return {applyDir(o.c0), applyDir(o.c1), applyDir(o.c2), apply(o.t)}; }
};

}  // namespace engine
