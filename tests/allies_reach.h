// The reach of each ally, as its notes give it (assets/prefabs/allies/README.md): the distances
// to the front-most enemy, to its left, at which it hits at least `least` of its shots.
#pragma once

namespace allies_reach {

struct Reach {
    float nearest, farthest, least;
};

inline constexpr Reach kHunter{10, 22, 0.25f};
inline constexpr Reach kGuard{22, 28, 0.2f};
inline constexpr Reach kCannon{18, 24, 0.4f};

// Where the hub places a hired guard and cannon (x ranges) and the hunter.
inline constexpr float kGuardLeftmostX = 38.1f, kCannonLeftmostX = 34.1f;

}  // namespace allies_reach
