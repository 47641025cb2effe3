/*
 * Value types with their arithmetic written inline; each operation returns a new value and leaves
 * its operands alone. A default Mat4 is the identity, which the factories count on: they overwrite
 * only the entries they need. Transforms are built by multiplying factory results and then applied
 * to a Vec4 with Transform.
 */
#pragma once
// Small vector and matrix types. Matrices are row-major for row vectors: a
// point p maps to p * M, and A * B applies A first.
#include "platform/StableMath.h"
#include <cmath>

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 Identity() { return {}; }
    static Mat4 Scale(float x, float y, float z) {
        Mat4 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    // A positive angle turns x towards y: a quarter turn takes (1, 0) to about (0, 1), since row 0
    // becomes (c, s).
    static Mat4 RotationZ(float radians) {
        Mat4 r;
        float s = stable::Sin(radians), c = stable::Cos(radians);
        r.m[0][0] = c;
        r.m[0][1] = s;
        r.m[1][0] = -s;
        r.m[1][1] = c;
        return r;
    }
    static Mat4 Translation(float x, float y, float z) {
        Mat4 r;
        r.m[3][0] = x;
        r.m[3][1] = y;
        r.m[3][2] = z;
        return r;
    }
    // Order matters: Scale(2, 2, 1) * Translation(5, 0, 0) takes x = 1 to 7, the other order takes
    // it to 12.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += m[i][k] * b.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
    // Row 3 is weighted by p.w, so translation moves a point with w = 1 and leaves a direction
    // with w = 0 alone. The result is not divided by w.
    Vec4 Transform(Vec4 p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
                p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]};
    }
    Mat4 Transposed() const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }
};
