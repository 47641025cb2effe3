#include "platform/spine/Bone.h"

#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

namespace {
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979323846f;
float cosDeg(float d) { return std::cos(d * kDegRad); }
float sinDeg(float d) { return std::sin(d * kDegRad); }
} // namespace

Bone::Bone(const BoneData& boneData, Skeleton& owner, Bone* parentBone)
    : data(boneData), skeleton(owner), parent(parentBone) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::updateWorldTransform() {
    const float sx = skeleton.scaleX, sy = skeleton.scaleY;
    const float rx = rotation + shearX, ry = rotation + 90 + shearY;
    if (!parent) {
        a = cosDeg(rx) * scaleX * sx;
        b = cosDeg(ry) * scaleY * sx;
        c = sinDeg(rx) * scaleX * sy;
        d = sinDeg(ry) * scaleY * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;

    switch (data.inherit) {
    case Inherit::Normal: {
        const float la = cosDeg(rx) * scaleX, lb = cosDeg(ry) * scaleY;
        const float lc = sinDeg(rx) * scaleX, ld = sinDeg(ry) * scaleY;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        return; // skeleton scale already lives in the parent
    }
    case Inherit::OnlyTranslation:
        a = cosDeg(rx) * scaleX;
        b = cosDeg(ry) * scaleY;
        c = sinDeg(rx) * scaleX;
        d = sinDeg(ry) * scaleY;
        break;
    case Inherit::NoRotationOrReflection: {
        const float ix = sx != 0 ? 1 / sx : 0, iy = sy != 0 ? 1 / sy : 0;
        float qa = pa * ix, qc = pc * iy, qb, qd, prx;
        float s = qa * qa + qc * qc;
        if (s > 0.0001f) {
            s = std::fabs(qa * pd * iy - pb * ix * qc) / s;
            qb = qc * s;
            qd = qa * s;
            prx = std::atan2(qc, qa) * kRadDeg;
        } else {
            qa = qc = 0;
            qb = pb;
            qd = pd;
            prx = 90 - std::atan2(pd, pb) * kRadDeg;
        }
        const float r1 = rotation + shearX - prx, r2 = rotation + shearY - prx + 90;
        const float la = cosDeg(r1) * scaleX, lb = cosDeg(r2) * scaleY;
        const float lc = sinDeg(r1) * scaleX, ld = sinDeg(r2) * scaleY;
        a = qa * la - qb * lc;
        b = qa * lb - qb * ld;
        c = qc * la + qd * lc;
        d = qc * lb + qd * ld;
        break;
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection: {
        const float cr = cosDeg(rotation), sr = sinDeg(rotation);
        float za = (pa * cr + pb * sr) / (sx != 0 ? sx : 1);
        float zc = (pc * cr + pd * sr) / (sy != 0 ? sy : 1);
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f) s = 1 / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        if (data.inherit == Inherit::NoScale && (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0))) s = -s;
        const float r = 90 + std::atan2(zc, za) * kRadDeg;
        const float zb = cosDeg(r) * s, zd = sinDeg(r) * s;
        const float la = cosDeg(shearX) * scaleX, lb = cosDeg(90 + shearY) * scaleY;
        const float lc = sinDeg(shearX) * scaleX, ld = sinDeg(90 + shearY) * scaleY;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

void Bone::localToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = lx * a + ly * b + worldX;
    wy = lx * c + ly * d + worldY;
}

void Bone::worldToLocal(float wx, float wy, float& lx, float& ly) const {
    const float det = a * d - b * c;
    const float inv = det != 0 ? 1 / det : 0;
    const float dx = wx - worldX, dy = wy - worldY;
    lx = (dx * d - dy * b) * inv;
    ly = (dy * a - dx * c) * inv;
}

float Bone::worldToLocalRotation(float worldRotation) const {
    const float s = sinDeg(worldRotation), co = cosDeg(worldRotation);
    return std::atan2(a * s - c * co, d * co - b * s) * kRadDeg + rotation - shearX;
}

float Bone::localToWorldRotation(float localRotation) const {
    localRotation -= rotation - shearX;
    const float s = sinDeg(localRotation), co = cosDeg(localRotation);
    return std::atan2(co * c + s * d, co * a + s * b) * kRadDeg;
}

float Bone::worldRotationX() const { return std::atan2(c, a) * kRadDeg; }
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

} // namespace skel
