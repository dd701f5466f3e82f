#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

/// A 2D vector in world units (metres) or pixels, depending on where it is used.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec2&) const = default;
    /// Length of the vector.
    float Length() const { return std::sqrt(x * x + y * y); }
};

/// A 3D vector; z orders drawing only where a draw layer does not.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vec3(Vec2 v) : x(v.x), y(v.y) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    /// The x and y parts.
    constexpr Vec2 XY() const { return {x, y}; }
    /// Length of the vector.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    /// Component-wise product.
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
};

/// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    /// Channel-wise product (tinting).
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

/// An axis-aligned rectangle given by its lower-left corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    /// True if `p` lies inside or on the edge.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;

/// Linear interpolation, unclamped.
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
/// Moves `current` toward `target` by at most `maxDelta`.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// Clamps `v` into [lo, hi].
constexpr float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

/// The axis-aligned box round a `w` x `h` rectangle whose point `pivot` (fractions of its size)
/// sits at `at`, turned by `degrees` about that point.
inline Rect BoxOfTurnedRect(Vec2 at, float degrees, float w, float h, Vec2 pivot) {
    const float rad = degrees * kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vec2 c : {Vec2{-pivot.x * w, -pivot.y * h}, Vec2{(1 - pivot.x) * w, -pivot.y * h},
                   Vec2{-pivot.x * w, (1 - pivot.y) * h}, Vec2{(1 - pivot.x) * w, (1 - pivot.y) * h}}) {
        const float x = at.x + c.x * cs - c.y * sn, y = at.y + c.x * sn + c.y * cs;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
