/*
 * Pulls a list of bones toward a target bone's rotation, position, scale and shear, each by its
 * own mix weight. update picks one of four paths: absolute ones close the gap to the target,
 * relative ones add the target's own transform on top. World paths must end each bone with
 * finishWorld, and local paths must have valid applied poses before they read them. Data
 * generations below 40 keep 3.8's thresholds and wrapping.
 */
#include "platform/spine/TransformConstraint.h"

#include <cmath>

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"
#include "platform/StableMath.h"

// World variants edit the bones' world matrices and then recover their applied
// poses; local variants mix applied poses and recompute the world from them.

namespace skel {

namespace {
// Turns both axes, the columns (a, c) and (b, d), by r radians. The old values are copied first
// because each result needs two of them. A quarter turn takes the x axis (1, 0) to (0, 1).
void rotateAxes(Bone& b, float r) {
    const float co = stable::Cos(r), si = stable::Sin(r);
    const float a = b.a, bb = b.b, c = b.c, d = b.d;
    b.a = co * a - si * c;
    b.b = co * bb - si * d;
    b.c = si * a + co * c;
    b.d = si * bb + co * d;
}
// Multiplies a world axis (x, y) by k.
void scaleAxis(float& x, float& y, float k) {
    x *= k;
    y *= k;
}

// Absolute: the axis length moves from s toward the target's (plus offset) by mix.
void mixAxisLength(float& x, float& y, float target, float offset, float mix, float minScale) {
    const float s = std::sqrt(x * x + y * y);
    // The test also keeps a zero length out of the division. With s = 2, target 4, offset 0 and
    // mix 0.5 the factor is 3 / 2, so the new length is 3.
    if (s > minScale) scaleAxis(x, y, (s + (target - s + offset) * mix) / s);
}
} // namespace

// The target index is not checked, and the pointer is not owned: the skeleton's bones must exist
// before this runs and outlive the constraint.
TransformConstraint::TransformConstraint(const TransformConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), bones(skeleton.bonesAt(constraintData.bones)),
      target(skeleton.bones[size_t(constraintData.target)].get()) {
    setToSetupPose();
}

// Restores only the six weights; the offsets are read straight from data on each update.
void TransformConstraint::setToSetupPose() {
    mixRotate = data.mixRotate;
    mixX = data.mixX;
    mixY = data.mixY;
    mixScaleX = data.mixScaleX;
    mixScaleY = data.mixScaleY;
    mixShearY = data.mixShearY;
}

void TransformConstraint::update(Physics) {
    // Older data goes on even with all weights zero, which still invalidates applied poses or
    // rebuilds world matrices.
    if (target->skeleton.data.generation >= 40 && mixRotate == 0 && mixX == 0 && mixY == 0 && mixScaleX == 0 &&
        mixScaleY == 0 && mixShearY == 0)
        return;
    if (data.local) {
        if (data.relative) applyRelativeLocal();
        else applyAbsoluteLocal();
    } else {
        if (data.relative) applyRelativeWorld();
        else applyAbsoluteWorld();
    }
}

// Call after the last matrix edit, so the applied pose is not recovered from half-changed axes.
void TransformConstraint::finishWorld(Bone& bone) const {
    // 3.8 recovers the applied pose only when something reads it.
    if (bone.skeleton.data.generation >= 40) bone.updateAppliedTransform();
    else bone.appliedValid = false;
}

void TransformConstraint::applyAbsoluteWorld() {
    const Bone& t = *target;
    const bool old = t.skeleton.data.generation < 40;
    // A mirrored target has a negative determinant and turns the other way, so the degree offsets
    // change sign as they become radians.
    const float reflect = t.a * t.d - t.b * t.c > 0 ? kDegRad : -kDegRad;
    const float offRotation = data.offsetRotation * reflect, offShearY = data.offsetShearY * reflect;
    const float tsx = std::sqrt(t.a * t.a + t.c * t.c), tsy = std::sqrt(t.b * t.b + t.d * t.d);
    const float minScale = old ? 0.00001f : 0;
    for (Bone* bp : bones) {
        Bone& b = *bp;
        // Wrapping takes the short way round: target at 170 degrees and bone at -170 differ by
        // -20, not 340, so mix 0.5 turns the bone by -10.
        if (mixRotate != 0)
            rotateAxes(b, wrapPi(stable::Atan2(t.c, t.a) - stable::Atan2(b.c, b.a) + offRotation) * mixRotate);
        if (mixX != 0 || mixY != 0) {
            float px, py;
            // The offset is a point in the target's space, so it follows the target's rotation and
            // scale.
            t.localToWorld(data.offsetX, data.offsetY, px, py);
            b.worldX += (px - b.worldX) * mixX;
            b.worldY += (py - b.worldY) * mixY;
        }
        if (mixScaleX > 0) mixAxisLength(b.a, b.c, tsx, data.offsetScaleX, mixScaleX, minScale);
        if (mixScaleY > 0) mixAxisLength(b.b, b.d, tsy, data.offsetScaleY, mixScaleY, minScale);
        if (mixShearY > 0) {
            const float by = stable::Atan2(b.d, b.b);
            // Compares the angles between the axes, after the rotation above. With 90 degrees on
            // the target and 60 on the bone, r is 30, and mix 0.5 opens the bone to 75.
            const float r = wrapPi(stable::Atan2(t.d, t.b) - stable::Atan2(t.c, t.a) - (by - stable::Atan2(b.c, b.a)));
            const float angle = by + (r + offShearY) * mixShearY;
            // Keeping the length lets shear turn the y axis without changing its scale.
            const float s = std::sqrt(b.b * b.b + b.d * b.d);
            b.b = stable::Cos(angle) * s;
            b.d = stable::Sin(angle) * s;
        }
        finishWorld(b);
    }
}

void TransformConstraint::applyRelativeWorld() {
    const Bone& t = *target;
    const bool old = t.skeleton.data.generation < 40;
    const float reflect = t.a * t.d - t.b * t.c > 0 ? kDegRad : -kDegRad;
    const float offRotation = data.offsetRotation * reflect, offShearY = data.offsetShearY * reflect;
    const float tsx = std::sqrt(t.a * t.a + t.c * t.c), tsy = std::sqrt(t.b * t.b + t.d * t.d);
    for (Bone* bp : bones) {
        Bone& b = *bp;
        // Adds the target's whole world angle, not the difference from the bone.
        if (mixRotate != 0) rotateAxes(b, wrapPi(stable::Atan2(t.c, t.a) + offRotation) * mixRotate);
        if (mixX != 0 || mixY != 0) {
            float px, py;
            t.localToWorld(data.offsetX, data.offsetY, px, py);
            b.worldX += px * mixX;
            b.worldY += py * mixY;
        }
        // A length of 1 is neutral: tsx 1.5 with no offset and mix 0.5 scales by 1.25. Older data
        // ignores negative weights here.
        if (old ? mixScaleX > 0 : mixScaleX != 0) scaleAxis(b.a, b.c, (tsx - 1 + data.offsetScaleX) * mixScaleX + 1);
        if (old ? mixScaleY > 0 : mixScaleY != 0) scaleAxis(b.b, b.d, (tsy - 1 + data.offsetScaleY) * mixScaleY + 1);
        if (mixShearY > 0) {
            const float r = wrapPi(stable::Atan2(t.d, t.b) - stable::Atan2(t.c, t.a));
            // Unsheared axes stand 90 degrees apart, so taking that off leaves the target's shear
            // alone.
            const float angle = stable::Atan2(b.d, b.b) + (r - kPi / 2 + offShearY) * mixShearY;
            const float s = std::sqrt(b.b * b.b + b.d * b.d);
            b.b = stable::Cos(angle) * s;
            b.d = stable::Sin(angle) * s;
        }
        finishWorld(b);
    }
}

void TransformConstraint::applyAbsoluteLocal() {
    Bone& t = *target;
    const bool old = t.skeleton.data.generation < 40;
    // An earlier world-space edit in 3.8 data leaves this pose stale.
    if (!t.appliedValid) t.updateAppliedTransform();
    const float minScale = old ? 0.00001f : 0;
    for (Bone* bp : bones) {
        Bone& b = *bp;
        if (!b.appliedValid) b.updateAppliedTransform();
        float rotation = b.arotation;
        // Applied angles are in degrees, so offsets go in unconverted.
        if (mixRotate != 0) rotation += wrap180(t.arotation - rotation + data.offsetRotation) * mixRotate;
        const float x = b.ax + (t.ax - b.ax + data.offsetX) * mixX;
        const float y = b.ay + (t.ay - b.ay + data.offsetY) * mixY;
        // Divided by the bone's own scale, as in the editor.
        float scaleX = b.ascaleX, scaleY = b.ascaleY;
        // The guard prevents division by zero; older data also skips negative scales.
        if (mixScaleX != 0 && (old ? scaleX > minScale : scaleX != 0))
            scaleX = (scaleX + (t.ascaleX - scaleX + data.offsetScaleX) * mixScaleX) / scaleX;
        if (mixScaleY != 0 && (old ? scaleY > minScale : scaleY != 0))
            scaleY = (scaleY + (t.ascaleY - scaleY + data.offsetScaleY) * mixScaleY) / scaleY;
        float shearY = b.ashearY;
        if (mixShearY != 0) {
            const float diff = t.ashearY - shearY + data.offsetShearY;
            // A difference of 350 becomes -10 for older data but stays 350 for newer.
            shearY += (old ? wrap180(diff) : diff) * mixShearY;
        }
        b.updateWorldTransform(x, y, rotation, scaleX, scaleY, b.ashearX, shearY);
    }
}

void TransformConstraint::applyRelativeLocal() {
    Bone& t = *target;
    const bool old = t.skeleton.data.generation < 40;
    if (!t.appliedValid) t.updateAppliedTransform();
    for (Bone* bp : bones) {
        Bone& b = *bp;
        if (!b.appliedValid) b.updateAppliedTransform();
        // A target at 30 with offset 10 and mix 0.5 adds 20 degrees.
        const float rotation = b.arotation + (t.arotation + data.offsetRotation) * mixRotate;
        const float x = b.ax + (t.ax + data.offsetX) * mixX;
        const float y = b.ay + (t.ay + data.offsetY) * mixY;
        float scaleX = b.ascaleX, scaleY = b.ascaleY;
        // Newer data needs no weight test, since a zero mix gives a factor of 1.
        if (!old || (mixScaleX != 0 && scaleX > 0.00001f)) scaleX *= (t.ascaleX - 1 + data.offsetScaleX) * mixScaleX + 1;
        if (!old || (mixScaleY != 0 && scaleY > 0.00001f)) scaleY *= (t.ascaleY - 1 + data.offsetScaleY) * mixScaleY + 1;
        const float shearY = b.ashearY + (t.ashearY + data.offsetShearY) * mixShearY;
        // Shear x has no weight, so the bone's own value passes through.
        b.updateWorldTransform(x, y, rotation, scaleX, scaleY, b.ashearX, shearY);
    }
}

} // namespace skel
