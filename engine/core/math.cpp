/*
 * Angles between directions, interpolation of directions, and conversion between Euler angles and
 * quaternions. Trigonometry runs in radians inside, while arguments and results are in degrees.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace engine {

float angleBetween(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.lengthSquared() * b.lengthSquared());
    if (denom < 1e-15f) return 0.f;
    // Rounding can carry the quotient just past 1, where acos would return NaN.
    float c = std::clamp(dot(a, b) / denom, -1.f, 1.f);
    return std::acos(c) * kRadToDeg;
}

Vec3 slerpDirection(Vec3 from, Vec3 to, float t) {
    t = std::clamp(t, 0.f, 1.f);
    float la = from.length(), lb = to.length();
    if (la < 1e-12f) return to * t;
    if (lb < 1e-12f) return from * (1.f - t);
    Vec3 a = from / la, b = to / lb;
    float c = std::clamp(dot(a, b), -1.f, 1.f);
    // Length is interpolated linearly and apart from the direction: lengths 2 and 4 at t = 0.5
    // give 3.
    float len = la + (lb - la) * t;
    if (t >= 1.f) return b * len;
    float theta = std::acos(c);
    // For nearly equal directions the cross product is too short to give a reliable axis, so a
    // straight blend is used.
    if (theta < 1e-5f) return (a + (b - a) * t).normalized() * len;
    Vec3 axis = cross(a, b);
    if (axis.lengthSquared() < 1e-12f) {
        // Opposite directions: turn about any axis perpendicular to a, preferring z.
        axis = std::fabs(a.z) < 0.9f ? cross(a, Vec3{0, 0, 1}) : cross(a, Vec3{1, 0, 0});
    }
    Quat q = Quat::fromAxisAngle(axis.normalized(), theta * t * kRadToDeg);
    return q.rotate(a) * len;
}

Quat Quat::fromAxisAngle(Vec3 axis, float degrees) {
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    Vec3 n = axis.normalized();
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::fromEuler(Vec3 d) {
    Quat qz = fromAxisAngle({0, 0, 1}, d.z);
    Quat qx = fromAxisAngle({1, 0, 0}, d.x);
    Quat qy = fromAxisAngle({0, 1, 0}, d.y);
    // The rightmost factor turns a vector first; euler() relies on this order.
    return qy * qx * qz;
}

Quat Quat::fromTo(Vec3 a, Vec3 b) {
    return fromTo(a, a.length(), b);
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    // For example, -90 becomes 270, while a tiny negative plus 360 can round to exactly 360, which
    // must become 0.
    if (r >= 360.f) r -= 360.f;
    // Tiny negative values round to 360 above; keep them at 0.
    if (r > 359.9999f && deg > -0.0001f && deg < 0.0001f) r = 0.f;
    return r;
}

Vec3 Quat::euler() const {
    // Inverse of fromEuler (R = Ry * Rx * Rz).
    float sx = 2.f * (w * x - y * z);
    sx = std::clamp(sx, -1.f, 1.f);
    float ex, ey, ez;
    // This holds within about a quarter of a degree of vertical, where the y and z turns share
    // nearly one axis and cannot be told apart.
    if (std::fabs(sx) > 0.99999f) {
        // Looking straight up or down: fold the y turn into z.
        ex = std::asin(sx);
        ey = 0.f;
        ez = std::atan2(-2.f * (x * y - w * z), 1.f - 2.f * (y * y + z * z));
    } else {
        ex = std::asin(sx);
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y));
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z));
    }
    return {wrap360(ex * kRadToDeg), wrap360(ey * kRadToDeg), wrap360(ez * kRadToDeg)};
}

}  // namespace engine
