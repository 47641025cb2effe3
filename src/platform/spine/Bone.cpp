/*
 * Converts a bone's pose to a world matrix and back. The world step records the pose it was given
 * as the applied pose, then combines it with the parent's current matrix, so parents must be
 * computed before children. When a matrix has been changed directly, updateAppliedTransform works
 * backwards from it to an applied pose. Both directions have to treat the inherit modes and the
 * skeleton scale alike, or a recovered pose would not reproduce its matrix. The remaining methods
 * convert points and angles using the finished matrix.
 */
#include "platform/spine/Bone.h"

#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"
#include "platform/StableMath.h"

namespace skel {

Bone::Bone(const BoneData& boneData, Skeleton& owner, Bone* parentBone)
    : data(boneData), skeleton(owner), parent(parentBone), m_fromApplied(owner.data.generation >= 40) {
    setToSetupPose();
}

const std::string& Bone::name() const { return data.name; }

// Resets the local pose only; the applied pose and the world matrix keep their values until the
// next world step.
void Bone::setToSetupPose() {
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

void Bone::updateWorldTransform() { updateWorldTransform(x, y, rotation, scaleX, scaleY, shearX, shearY); }

void Bone::updateWorldTransform(float px, float py, float prot, float psx, float psy, float pshx, float pshy) {
    ax = px, ay = py, arotation = prot, ascaleX = psx, ascaleY = psy, ashearX = pshx, ashearY = pshy;
    // The matrix computed below comes from exactly this pose, so the two agree again.
    appliedValid = true;
    const float sx = skeleton.scaleX, sy = skeleton.scaleY;
    const float rx = prot + pshx, ry = prot + 90 + pshy;
    // A root has no parent to carry the skeleton's scale and position, so they enter here: scaleX
    // multiplies the first row and scaleY the second. A negative scaleY therefore mirrors the
    // whole skeleton vertically.
    if (!parent) {
        a = cosDeg(rx) * psx * sx;
        b = cosDeg(ry) * psy * sx;
        c = sinDeg(rx) * psx * sy;
        d = sinDeg(ry) * psy * sy;
        worldX = px * sx + skeleton.x;
        worldY = py * sy + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The origin goes through the full parent matrix in every inherit mode; the modes below differ
    // only in the axes a, b, c, d.
    worldX = pa * px + pb * py + parent->worldX;
    worldY = pc * px + pd * py + parent->worldY;

    switch (data.inherit) {
    case Inherit::Normal: {
        const float la = cosDeg(rx) * psx, lb = cosDeg(ry) * psy;
        const float lc = sinDeg(rx) * psx, ld = sinDeg(ry) * psy;
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        return; // skeleton scale already lives in the parent
    }
    case Inherit::OnlyTranslation:
        a = cosDeg(rx) * psx;
        b = cosDeg(ry) * psy;
        c = sinDeg(rx) * psx;
        d = sinDeg(ry) * psy;
        break;
    case Inherit::NoRotationOrReflection: {
        // The skeleton scale is divided out of the parent before its rotation is measured, and
        // multiplied back in after the switch. A zero scale gives 0 here instead of infinity.
        const float ix = sx != 0 ? 1 / sx : 0, iy = sy != 0 ? 1 / sy : 0;
        float qa = pa * ix, qc = pc * iy, qb, qd, prx;
        float s = qa * qa + qc * qc;
        if (s > 0.0001f) {
            // Keeps the parent's x axis and builds a perpendicular y axis that preserves the area,
            // which removes reflection. For a parent turned 30 degrees at scale 2, prx is 30 and
            // the child's own 0 becomes -30, so the product is an upright matrix with scale 2.
            s = std::fabs(qa * pd * iy - pb * ix * qc) / s;
            qb = qc * s;
            qd = qa * s;
            prx = stable::Atan2(qc, qa) * kRadDeg;
        } else {
            // The parent's x axis has collapsed and has no direction, so the angle comes from its
            // y axis.
            qa = qc = 0;
            qb = pb;
            qd = pd;
            prx = 90 - stable::Atan2(pd, pb) * kRadDeg;
        }
        const float r1 = prot + pshx - prx, r2 = prot + pshy - prx + 90;
        const float la = cosDeg(r1) * psx, lb = cosDeg(r2) * psy;
        const float lc = sinDeg(r1) * psx, ld = sinDeg(r2) * psy;
        a = qa * la - qb * lc;
        b = qa * lb - qb * ld;
        c = qc * la + qd * lc;
        d = qc * lb + qd * ld;
        break;
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection: {
        const float cr = cosDeg(prot), sr = sinDeg(prot);
        // Sends the child's rotated x direction through the parent and then normalises it, keeping
        // the direction and losing the scale. A parent at 90 degrees and scale 3 turns (1, 0) into
        // (0, 3), then (0, 1).
        float za = (pa * cr + pb * sr) / (sx != 0 ? sx : 1);
        float zc = (pc * cr + pd * sr) / (sy != 0 ? sy : 1);
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f) s = 1 / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        // NoScale keeps a reflection made by the bones. One that comes from the skeleton scale
        // must not count, since that scale is applied again below.
        if (data.inherit == Inherit::NoScale && (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0))) s = -s;
        const float r = 90 + stable::Atan2(zc, za) * kRadDeg;
        const float zb = cosDeg(r) * s, zd = sinDeg(r) * s;
        // Rotation is already in za and zc, so only shear and scale are left for the local matrix.
        const float la = cosDeg(pshx) * psx, lb = cosDeg(90 + pshy) * psy;
        const float lc = sinDeg(pshx) * psx, ld = sinDeg(90 + pshy) * psy;
        a = za * la + zb * lc;
        b = za * lb + zb * ld;
        c = zc * la + zd * lc;
        d = zc * lb + zd * ld;
        break;
    }
    }
    // Reached by the modes that worked without the skeleton scale; Normal has returned by now, or
    // it would be scaled twice.
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

// The inverse of the world step: the parent frame the world step used, then the
// bone's own matrix in it split into rotation, scales and shear (shearX is 0).
void Bone::updateAppliedTransform() {
    appliedValid = true;
    const int gen = skeleton.data.generation;
    if (!parent) {
        ax = worldX - (gen >= 40 ? skeleton.x : 0);
        ay = worldY - (gen >= 40 ? skeleton.y : 0);
        arotation = stable::Atan2(c, a) * kRadDeg;
        ascaleX = std::sqrt(a * a + c * c);
        ascaleY = std::sqrt(b * b + d * d);
        ashearX = 0;
        ashearY = stable::Atan2(a * b + c * d, a * d - b * c) * kRadDeg;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // A parent with no area cannot be inverted; 0 keeps infinities out of the applied pose.
    const auto inverse = [](float det) { return det != 0 ? 1 / det : 0; };
    float pid = inverse(pa * pd - pb * pc);
    float ia = pd * pid, ib = pb * pid, ic = pc * pid, id = pa * pid;
    const float dx = worldX - parent->worldX, dy = worldY - parent->worldY;
    ax = dx * ia - dy * ib;
    ay = dy * id - dx * ic;

    float ra, rb, rc, rd;
    const Inherit inherit = gen >= 41 ? data.inherit : Inherit::Normal; // older runtimes always use the real parent
    if (inherit == Inherit::OnlyTranslation) {
        ra = a, rb = b, rc = c, rd = d;
    } else {
        const float sx = skeleton.scaleX != 0 ? skeleton.scaleX : 1, sy = skeleton.scaleY != 0 ? skeleton.scaleY : 1;
        if (inherit == Inherit::NoRotationOrReflection) {
            const float den = pa * pa + pc * pc;
            const float s = den != 0 ? std::fabs(pa * pd - pb * pc) / den : 0;
            const float sa = pa / sx, sc = pc / sy;
            // Rebuilds the perpendicular y axis of the world step, with the skeleton scale put
            // back in.
            pb = -sc * s * sx;
            pd = sa * s * sy;
            // Only the first row is recomputed, as the editor's runtimes do.
            pid = inverse(pa * pd - pb * pc);
            ia = pd * pid;
            ib = pb * pid;
        } else if (inherit == Inherit::NoScale || inherit == Inherit::NoScaleOrReflection) {
            // The local rotation is used because arotation is still to be recovered.
            const float co = cosDeg(rotation), si = sinDeg(rotation);
            pa = (pa * co + pb * si) / sx;
            pc = (pc * co + pd * si) / sy;
            float s = std::sqrt(pa * pa + pc * pc);
            if (s > 0.00001f) s = 1 / s;
            pa *= s;
            pc *= s;
            s = std::sqrt(pa * pa + pc * pc);
            // pid has the sign of the parent's determinant, so this is the same reflection test as
            // in the world step.
            if (inherit == Inherit::NoScale && (pid < 0) != ((skeleton.scaleX < 0) != (skeleton.scaleY < 0))) s = -s;
            const float r = kPi / 2 + stable::Atan2(pc, pa);
            pb = stable::Cos(r) * s;
            pd = stable::Sin(r) * s;
            pid = inverse(pa * pd - pb * pc);
            ia = pd * pid;
            ib = pb * pid;
            ic = pc * pid;
            id = pa * pid;
        }
        // Inverse parent frame times the bone's matrix, leaving the local matrix to be split up.
        ra = ia * a - ib * c;
        rb = ia * b - ib * d;
        rc = id * c - ic * a;
        rd = id * d - ic * b;
    }
    ashearX = 0;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    // A collapsed x axis would mean dividing by almost zero and has no usable angle, so the other
    // branch takes rotation from the y axis.
    if (ascaleX > 0.0001f) {
        const float det = ra * rd - rb * rc;
        ascaleY = det / ascaleX;
        // 3.8 and 4.0 recover the shear with the opposite sign.
        const float shear = stable::Atan2(ra * rb + rc * rd, det) * kRadDeg;
        ashearY = gen >= 41 ? -shear : shear;
        arotation = stable::Atan2(rc, ra) * kRadDeg;
    } else {
        ascaleX = 0;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0;
        arotation = 90 - stable::Atan2(rd, rb) * kRadDeg;
    }
}

// Inverse of localToWorld. With a and d 2, b and c 0 and worldX 10, a wx of 14 gives lx 2. A
// matrix without area gives (0, 0).
void Bone::worldToLocal(float wx, float wy, float& lx, float& ly) const {
    const float det = a * d - b * c;
    const float inv = det != 0 ? 1 / det : 0;
    const float dx = wx - worldX, dy = wy - worldY;
    lx = (dx * d - dy * b) * inv;
    ly = (dy * a - dx * c) * inv;
}

// Takes the direction through the inverse matrix, omitting the division by the determinant because
// a positive factor leaves the angle alone. If the bone has rotation 30, no shear and points at 50
// in the world, asking for 50 gives 0 + 30. The result is not wrapped.
float Bone::worldToLocalRotation(float worldRotation) const {
    const float s = sinDeg(worldRotation), co = cosDeg(worldRotation);
    return stable::Atan2(a * s - c * co, d * co - b * s) * kRadDeg + rotation - shearX;
}

float Bone::localToWorldRotation(float localRotation) const {
    localRotation -= rotation - shearX;
    const float s = sinDeg(localRotation), co = cosDeg(localRotation);
    return stable::Atan2(co * c + s * d, co * a + s * b) * kRadDeg;
}

float Bone::worldRotationX() const { return stable::Atan2(c, a) * kRadDeg; }
// A length, so a mirrored axis still reports a positive scale.
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

} // namespace skel
