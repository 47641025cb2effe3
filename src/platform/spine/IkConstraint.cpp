/*
 * Solves inverse kinematics for one bone, or for a parent and its child, so that the chain reaches
 * toward a target bone. update picks the solver by bone count and passes the target's world
 * position, which must be current, as must the matrices of the bones above the chain. Each solver
 * works in the space of the first bone's parent, finds a change of rotation, scales it by the mix
 * and poses the bone through updateWorldTransform. The result lands in the applied pose and world
 * matrix, leaving the animated local pose untouched. Data generation selects between differing
 * behaviours.
 */
#include "platform/spine/IkConstraint.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"
#include "platform/StableMath.h"

namespace skel {

namespace {
int generationOf(const Bone& b) { return b.skeleton.data.generation; }
// The solvers read the applied pose, so it must first be recovered if a constraint has changed the
// matrix directly.
void validate(Bone& b) {
    if (!b.appliedValid) b.updateAppliedTransform();
}
float signOf(float v) { return v < 0 ? -1.0f : v > 0 ? 1.0f : 0.0f; }
} // namespace

// The target index must name an existing bone: the default -1 would become a huge index here.
IkConstraint::IkConstraint(const IkConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), bones(skeleton.bonesAt(constraintData.bones)),
      target(skeleton.bones[size_t(constraintData.target)].get()) {
    setToSetupPose();
}

// uniform has no copy here; update reads it from data.
void IkConstraint::setToSetupPose() {
    mix = data.mix;
    softness = data.softness;
    bendDirection = data.bendDirection;
    compress = data.compress;
    stretch = data.stretch;
}

void IkConstraint::update(Physics) {
    // 3.8 still runs at mix 0 (a two-bone chain then poses the child from its local pose).
    if (mix == 0 && generationOf(*target) >= 40) return;
    // Anything but one bone is treated as a pair, so the list must hold one or two bones.
    if (bones.size() == 1) apply(*bones[0], target->worldX, target->worldY, compress, stretch, data.uniform, mix);
    else apply(*bones[0], *bones[1], target->worldX, target->worldY, bendDirection, stretch, data.uniform, softness, mix);
}

void IkConstraint::apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha) {
    const Bone* p = bone.parent;
    // The target is converted through the parent's matrix, so a root bone is left as it is.
    if (!p) return;
    validate(bone);
    const int gen = generationOf(bone);
    const Skeleton& sk = bone.skeleton;
    float pa = p->a, pb = p->b, pc = p->c, pd = p->d;
    // Starts from minus the bone's present direction; adding the target's angle later makes it the
    // turn still needed.
    float rotationIK = -bone.ashearX - bone.arotation, tx, ty;
    const Inherit inherit = bone.data.inherit;
    if (inherit == Inherit::OnlyTranslation) {
        // This mode ignores the parent's axes, so the world difference is used without inverting
        // the parent.
        tx = targetX - bone.worldX;
        ty = targetY - bone.worldY;
        if (gen >= 41) {
            tx *= signOf(sk.scaleX);
            ty *= signOf(sk.scaleY);
        }
    } else {
        if (inherit == Inherit::NoRotationOrReflection) {
            float den = pa * pa + pc * pc;
            if (gen >= 41) den = std::max(0.0001f, den);
            const float s = den != 0 ? std::fabs(pa * pd - pb * pc) / den : 0;
            const float sa = sk.scaleX != 0 ? pa / sk.scaleX : 0, sc = sk.scaleY != 0 ? pc / sk.scaleY : 0;
            // Same perpendicular frame as the bone's world step. That step subtracts the parent's
            // angle from the rotation, so the angle is added here to compensate.
            pb = -sc * s * sk.scaleX;
            pd = sa * s * sk.scaleY;
            rotationIK += stable::Atan2(sc, sa) * kRadDeg;
        }
        const float x = targetX - p->worldX, y = targetY - p->worldY;
        const float det = pa * pd - pb * pc;
        // A collapsed parent has no frame to aim in (older runtimes divided by zero here).
        if (std::fabs(det) <= 0.0001f) {
            tx = ty = 0;
        } else {
            // Target in parent space, relative to the bone's origin. With an identity parent at
            // the origin, ax 10 and ay 0, a target at (10, 50) gives (0, 50), an angle of 90.
            tx = (x * pd - y * pb) / det - bone.ax;
            ty = (y * pa - x * pc) / det - bone.ay;
        }
    }
    rotationIK += stable::Atan2(ty, tx) * kRadDeg;
    // A negative x scale makes the bone point backwards, so it needs a further half turn.
    if (bone.ascaleX < 0) rotationIK += 180;
    // The mix multiplies this angle, so its range decides which way round the bone goes: at mix
    // 0.5 a turn of 340 moves it by 170, while the equivalent -20 moves it by -10.
    rotationIK = wrapOnce180(rotationIK);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        if (inherit == Inherit::NoScale || inherit == Inherit::NoScaleOrReflection) {
            // These modes drop the parent's scale, so the distance is compared with the bone
            // length in world units, not parent units.
            tx = targetX - bone.worldX;
            ty = targetY - bone.worldY;
        }
        const float len = bone.data.length * sx;
        if (len > 0.0001f) {
            const float dd = tx * tx + ty * ty;
            if ((compress && dd < len * len) || (stretch && dd > len * len)) {
                // Blends the length ratio with 1. Length 50, distance 75 and mix 0.5 give a factor
                // of 1.25. A negative x scale makes len negative and skips this step.
                const float s = (std::sqrt(dd) / len - 1) * alpha + 1;
                sx *= s;
                if (uniform) sy *= s;
            }
        }
    }
    bone.updateWorldTransform(bone.ax, bone.ay, bone.arotation + rotationIK * alpha, sx, sy, bone.ashearX, bone.ashearY);
}

void IkConstraint::apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch,
                         bool uniform, float softness, float alpha) {
    const int gen = generationOf(parent);
    const Bone* pp = parent.parent;
    if (!pp) return;
    if (gen >= 42 && (parent.data.inherit != Inherit::Normal || child.data.inherit != Inherit::Normal)) return;
    if (gen < 40 && alpha == 0) {
        child.updateWorldTransform();
        return;
    }
    validate(parent);
    validate(child);
    const float px = parent.ax, py = parent.ay;
    float psx = parent.ascaleX, psy = parent.ascaleY, sx = psx, sy = psy, csx = child.ascaleX;
    int os1, os2, s2;
    // The solver works with positive scales and keeps the signs apart: os1 and os2 are half turns
    // for a flipped x axis, and s2 is -1 when exactly one parent axis is flipped, which reverses
    // the child's sense of rotation.
    if (psx < 0) {
        psx = -psx;
        os1 = 180;
        s2 = -1;
    } else {
        os1 = 0;
        s2 = 1;
    }
    if (psy < 0) {
        psy = -psy;
        s2 = -s2;
    }
    if (csx < 0) {
        csx = -csx;
        os2 = 180;
    } else {
        os2 = 0;
    }
    // A parent scaled unevenly leaves the child on an ellipse: solved below
    // without the child's y offset, which the result then drops.
    const bool u = std::fabs(psx - psy) <= 0.0001f;
    const float cx = child.ax;
    const float cy = u && !(gen >= 40 && stretch) ? child.ay : 0;
    // The child's origin from the parent's current matrix, so the parent must already be posed.
    const float cwx = parent.a * cx + parent.b * cy + parent.worldX;
    const float cwy = parent.c * cx + parent.d * cy + parent.worldY;

    const float a = pp->a, b = pp->b, c = pp->c, d = pp->d;
    float id = a * d - b * c;
    id = std::fabs(id) <= 0.0001f ? 0 : 1 / id;
    float x = cwx - pp->worldX, y = cwy - pp->worldY;
    // Moves that origin into the grandparent's space, relative to the parent's origin; its
    // distance l1 is the length of the first link.
    const float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
    const float l1 = std::sqrt(dx * dx + dy * dy);
    float l2 = child.data.length * csx, a1, a2;
    // The child sits on the parent's origin, so there is no first link to bend. The parent aims
    // alone and the child is set to rotation 0.
    if (l1 < 0.0001f) {
        apply(parent, targetX, targetY, false, stretch, false, alpha);
        child.updateWorldTransform(cx, cy, 0, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
        return;
    }
    x = targetX - pp->worldX;
    y = targetY - pp->worldY;
    float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
    float dd = tx * tx + ty * ty;
    if (softness != 0) {
        // Ease into full reach over `softness` units beyond it.
        softness *= psx * (csx + 1) * 0.5f;
        // sd is how far the target lies inside the soft zone. With reach 100, scaled softness 10
        // and distance 100, sd is 10, p ends at 0.025 and the chain aims at 97.5; from distance
        // 110 on it aims at the full 100.
        const float td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
        if (sd > 0) {
            float p = std::min(1.0f, sd / (softness * 2)) - 1;
            p = (sd - softness * (1 - p * p)) / td;
            tx -= p * tx;
            ty -= p * ty;
            dd = tx * tx + ty * ty;
        }
    }
    if (u) {
        l2 *= psx;
        // Law of cosines for the bend, where 0 degrees is a straight chain. Links of 50 and 50
        // with dd 5000 give cosine 0, a bend of 90. Below -1 the target is too near and the chain
        // folds; above 1 it is too far and the chain straightens.
        float cosine = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
        if (cosine < -1) {
            cosine = -1;
            a2 = kPi * float(bendDir);
        } else if (cosine > 1) {
            cosine = 1;
            a2 = 0;
            if (stretch) {
                // Scaling the parent's x axis also carries the child along. Reach 100, distance
                // 150 and mix 1 give 1.5.
                const float k = (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
                sx *= k;
                if (uniform && gen >= 40) sy *= k;
            }
        } else {
            a2 = stable::Acos(cosine) * float(bendDir);
        }
        // al and be are the tip's position before the parent turns, and a1 is the angle from there
        // to the target. In the 90 degree case the tip is (50, 50), so a target straight up needs
        // a1 of 45.
        const float al = l1 + l2 * cosine, be = l2 * stable::Sin(a2);
        a1 = stable::Atan2(ty * al - tx * be, tx * al + ty * be);
    } else {
        // The child's tip lies on an ellipse with semi-axes ea, eb round the child's start.
        const float ea = psx * l2, eb = psy * l2;
        const float aa = ea * ea, bb = eb * eb, ta = stable::Atan2(ty, tx);
        // Coefficients for the tip's x, from intersecting the ellipse with a circle of radius
        // sqrt(dd) about the parent's origin.
        const float c0 = bb * l1 * l1 + aa * dd - aa * bb, c1 = -2 * bb * l1, c2 = bb - aa;
        const float disc = c1 * c1 - 4 * c2 * c0;
        bool solved = false;
        if (disc >= 0) {
            float q = std::sqrt(disc);
            // Giving the root the sign of c1 avoids subtracting nearly equal numbers; the two
            // solutions are then q / c2 and c0 / q.
            if (c1 < 0) q = -q;
            q = -(c1 + q) * 0.5f;
            const float r0 = q / c2, r1 = c0 / q;
            const float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
            // This is the tip's y squared; below zero the circle does not meet the ellipse at that
            // x.
            const float rest = dd - r * r;
            if (rest >= 0) {
                y = std::sqrt(rest) * float(bendDir);
                a1 = ta - stable::Atan2(y, r);
                // Dividing by the parent's scales turns the point on the ellipse back into the
                // child's own angle.
                a2 = stable::Atan2(y / psy, (r - l1) / psx);
                solved = true;
            }
        }
        if (!solved) {
            // Out of reach: the nearest or farthest reachable point, whichever the target is closer to.
            float minAngle = kPi, minX = l1 - ea, minDist = minX * minX, minY = 0;
            float maxAngle = 0, maxX = l1 + ea, maxDist = maxX * maxX, maxY = 0;
            // Cosine of the ellipse angle where the distance has another extreme besides the two
            // ends; outside -1 to 1 only the ends count.
            const float g = -ea * l1 / (aa - bb);
            if (g >= -1 && g <= 1) {
                const float angle = stable::Acos(g);
                const float ex = ea * stable::Cos(angle) + l1, ey = eb * stable::Sin(angle);
                const float dist = ex * ex + ey * ey;
                if (dist < minDist) {
                    minAngle = angle, minDist = dist, minX = ex, minY = ey;
                }
                if (dist > maxDist) {
                    maxAngle = angle, maxDist = dist, maxX = ex, maxY = ey;
                }
            }
            if (dd <= (minDist + maxDist) * 0.5f) {
                a1 = ta - stable::Atan2(minY * float(bendDir), minX);
                a2 = minAngle * float(bendDir);
            } else {
                a1 = ta - stable::Atan2(maxY * float(bendDir), maxX);
                a2 = maxAngle * float(bendDir);
            }
        }
    }
    // The first link runs to the child's origin, which may lie off the parent's x axis. A child at
    // (30, 30) gives 45, so with no flips a link aimed at 60 needs a parent rotation of 15; the
    // child gets the 45 back.
    const float os = stable::Atan2(cy, cx) * float(s2);
    float rotation = parent.arotation;
    a1 = wrapOnce180((a1 - os) * kRadDeg + float(os1) - rotation);
    // The parent's shear is dropped; 3.8 never stretches its y.
    parent.updateWorldTransform(px, py, rotation + a1 * alpha, sx, gen >= 40 ? sy : parent.ascaleY, 0, 0);
    rotation = child.arotation;
    // Undoes the child's shear and the flips taken out above. With s2 -1 and no offset or shear, a
    // bend of 40 becomes -40.
    a2 = wrapOnce180(((a2 + os) * kRadDeg - child.ashearX) * float(s2) + float(os2) - rotation);
    // Must follow the parent's update, because it multiplies by the parent's new matrix.
    child.updateWorldTransform(cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
}

} // namespace skel
