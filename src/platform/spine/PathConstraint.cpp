/*
 * Lays a chain of bones along the path shown by the target slot. update turns bone lengths and
 * spacing into m_spaces, computeWorldPositions walks those distances and fills m_points, and
 * update then moves, scales and turns the bones in list order. The scratch vectors are refilled on
 * the way, so the gaps must be ready before the points are computed. Distances past the ends of an
 * open path continue on a straight line, while a closed path wraps. Skeleton data of a generation
 * below 40 follows different rules at several steps.
 */
#include "platform/spine/PathConstraint.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"
#include "platform/spine/VertexAttachment.h"
#include "platform/StableMath.h"

// Index:
//   update ................ gaps per spacing mode, points along the path, bones placed and turned
//   computeWorldPositions . distance -> point on the path, from setup lengths or
//                           (constant speed) lengths measured on the posed path

namespace skel {

namespace {

constexpr float kEpsilon = 0.00001f;

// One Bezier curve. The member order is knot, handle, handle, knot, because cubicAt fills it from
// eight consecutive floats.
struct Cubic {
    float x1, y1, cx1, cy1, cx2, cy2, x2, y2;

    void at(float t, float& x, float& y) const {
        const float u = 1 - t, uu = u * u, tt = t * t;
        x = x1 * uu * u + cx1 * 3 * uu * t + cx2 * 3 * u * tt + x2 * tt * t;
        y = y1 * uu * u + cy1 * 3 * uu * t + cy2 * 3 * u * tt + y2 * tt * t;
    }
    // Length of the polyline through `steps` equal parameter steps; with
    // cumulative, the running total after each step.
    float length(int steps, float* cumulative = nullptr) const {
        float total = 0, px = x1, py = y1;
        for (int i = 1; i <= steps; ++i) {
            float x, y;
            at(float(i) / float(steps), x, y);
            total += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
            if (cumulative) cumulative[i - 1] = total;
            px = x, py = y;
        }
        return total;
    }
    // Point and direction at parameter t; the direction only when asked for.
    void point(float t, bool tangent, float* out) const {
        // NaN arrives here from a curve of zero length. The angle is written even when no tangent
        // was asked for.
        if (t < kEpsilon || std::isnan(t)) {
            out[0] = x1;
            out[1] = y1;
            out[2] = stable::Atan2(cy1 - y1, cx1 - x1);
            return;
        }
        float x, y;
        at(t, x, y);
        out[0] = x;
        out[1] = y;
        if (!tangent) return;
        // This close to the start the two points subtracted below almost coincide, so the first
        // handle gives the direction instead.
        if (t < 0.001f) {
            out[2] = stable::Atan2(cy1 - y1, cx1 - x1);
            return;
        }
        // From the point on the quadratic through the first three control points.
        const float u = 1 - t;
        // The curve point minus this one is parallel to the curve's derivative, which gives the
        // tangent without computing the derivative itself.
        const float qx = x1 * u * u + cx1 * 2 * u * t + cx2 * t * t, qy = y1 * u * u + cy1 * 2 * u * t + cy2 * t * t;
        out[2] = stable::Atan2(y - qy, x - qx);
    }
};

Cubic cubicAt(const float* w) { return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]}; }

// Index of the first entry >= p among cumulative lengths, and the fraction within it.
float fractionIn(const float* cumulative, int count, float p, int& index) {
    // With cumulative lengths 10 and 30 and p 15, index is 1 and the fraction (15 - 10) / (30 -
    // 10) = 0.25. The last entry also takes a p beyond the total.
    index = 0;
    while (index < count - 1 && p > cumulative[index]) ++index;
    const float prev = index == 0 ? 0 : cumulative[index - 1];
    const float f = (p - prev) / (cumulative[index] - prev);
    return std::isnan(f) ? f : std::clamp(f, 0.0f, 1.0f); // NaN (an empty curve) means its start
}

// Walks the points: each gap scaled by mul added to the running distance,
// wrapped on a closed path. Off an open path's ends off(p, out) places the
// point (p < 0 before the start, p > length after the end), on it along(p,
// tangent, out), tangent asked for in tangent mode and after an empty gap.
template <class Off, class Along>
void walkPoints(const float* spaces, float* points, int count, float pos, float mul, float length, bool closed,
                bool tangents, Off off, Along along) {
    for (int i = 0; i < count; ++i, points += 3) {
        const float space = spaces[i] * mul;
        pos += space;
        float p = pos;
        if (closed) {
            // fmod keeps the sign of p, so a negative remainder is lifted by one length: -30 on a
            // path of 100 becomes 70.
            p = std::fmod(p, length);
            if (p < 0) p += length;
        } else if (p < 0 || p > length) {
            off(p, points);
            continue;
        }
        along(p, tangents || (i > 0 && space < kEpsilon), points);
    }
}

} // namespace

PathConstraint::PathConstraint(const PathConstraintData& constraintData, Skeleton& skeleton)
    : data(constraintData), bones(skeleton.bonesAt(constraintData.bones)),
      target(skeleton.slots[size_t(constraintData.target)].get()) {
    setToSetupPose();
}

void PathConstraint::setToSetupPose() {
    position = data.position;
    spacing = data.spacing;
    mixRotate = data.mixRotate;
    mixX = data.mixX;
    mixY = data.mixY;
}

void PathConstraint::update(Physics) {
    const Attachment* attachment = target->attachment();
    if (!attachment || attachment->type != AttachmentType::Path) return;
    const auto& path = static_cast<const PathAttachment&>(*attachment);
    const bool old = target->bone.skeleton.data.generation < 40;
    // Below generation 40 a negative mix counts as off and mixY alone does not keep the constraint
    // running; otherwise one nonzero mix is enough.
    if (old ? !(mixRotate > 0) && !(mixX > 0) : mixRotate == 0 && mixX == 0 && mixY == 0) return;

    const bool tangents = data.rotateMode == RotateMode::Tangent, scale = data.rotateMode == RotateMode::ChainScale;
    // A bone spans from its own point to the next, so n bones need n + 1 points. Tangent mode
    // turns by the angle at the bone's own point and needs only n.
    const int boneCount = int(bones.size()), spacesCount = tangents ? boneCount : boneCount + 1;
    m_spaces.assign(size_t(spacesCount), 0.0f);
    m_lengths.assign(scale ? size_t(boneCount) : 0, 0.0f);
    const auto worldLength = [](const Bone& b) {
        const float x = b.data.length * b.a, y = b.data.length * b.c;
        return std::sqrt(x * x + y * y);
    };
    // Gap after each bone: its world length (scaled by the spacing) or the spacing itself.
    float sum = 0;
    for (int i = 0; i < spacesCount - 1; ++i) {
        const Bone& bone = *bones[size_t(i)];
        const float setupLength = bone.data.length;
        const bool zero = setupLength < kEpsilon;
        const float length = zero ? 0 : worldLength(bone);
        if (scale) m_lengths[size_t(i)] = length;
        float gap;
        // For a bone 100 long at setup and 50 in the world, with spacing 10, Length gives (100 +
        // 10) * 50 / 100 = 55 and the default 10 * 50 / 100 = 5. Zero-length bones branch off
        // because the ratio would divide by zero.
        switch (data.spacingMode) {
        case SpacingMode::Percent: gap = old && zero && scale ? 0 : spacing; break;
        case SpacingMode::Proportional:
            gap = zero ? spacing : length;
            if (!zero) sum += length;
            break;
        case SpacingMode::Length: gap = zero ? (old ? 0 : spacing) : (setupLength + spacing) * length / setupLength; break;
        default: gap = zero ? (old ? 0 : spacing) : spacing * length / setupLength; break;
        }
        m_spaces[size_t(i) + 1] = gap;
    }
    if (data.spacingMode == SpacingMode::Proportional && sum > 0) {
        // The point count cancels against the division in computeWorldPositions' multiplier. Two
        // bones of 30 and 10 with spacing 1 and three points get 2.25 and 0.75, which on a path of
        // 200 become 150 and 50.
        const float k = float(spacesCount) / sum * spacing;
        for (int i = 1; i < spacesCount; ++i) m_spaces[size_t(i)] *= k;
    }

    if (!computeWorldPositions(path, spacesCount, tangents)) return;
    const float* points = m_points.data();
    float boneX = points[0], boneY = points[1], offsetRotation = data.offsetRotation;
    bool tip;
    if (offsetRotation == 0) {
        tip = data.rotateMode == RotateMode::Chain;
    } else {
        tip = false;
        const Bone& p = target->bone;
        // A negative determinant means the target bone is mirrored, so the offset has to turn the
        // other way.
        offsetRotation *= p.a * p.d - p.b * p.c > 0 ? kDegRad : -kDegRad;
    }
    for (int i = 0, p = 3; i < boneCount; ++i, p += 3) {
        Bone& bone = *bones[size_t(i)];
        bone.worldX += (boneX - bone.worldX) * mixX;
        bone.worldY += (boneY - bone.worldY) * mixY;
        const float x = points[p], y = points[p + 1], dx = x - boneX, dy = y - boneY;
        if (scale) {
            const float length = m_lengths[size_t(i)];
            if (length >= kEpsilon) {
                // A bone 50 long whose points are 75 apart gets 1.5 at full mix and 1.25 at half.
                // Only the X axis is scaled, before the axes are read for turning.
                const float s = (std::sqrt(dx * dx + dy * dy) / length - 1) * mixRotate + 1;
                bone.a *= s;
                bone.c *= s;
            }
        }
        boneX = x;
        boneY = y;
        if (mixRotate > 0) {
            const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
            float r;
            // p addresses the bone's end point, so p - 1 is the angle at its start and p + 2 the
            // angle at its end, needed where both coincide and dx, dy give no direction.
            if (tangents) r = points[p - 1];
            else if (m_spaces[size_t(i) + 1] < kEpsilon) r = points[p + 2];
            else r = stable::Atan2(dy, dx);
            r -= stable::Atan2(c, a);
            if (tip) {
                // The next bone starts at this one's turned tip.
                const float co = stable::Cos(r), si = stable::Sin(r), length = bone.data.length;
                // At full mix this replaces the path point by the bone's start plus its turned
                // length, so the next bone joins on even where the gap differs from the length.
                boneX += (length * (co * a - si * c) - dx) * mixRotate;
                boneY += (length * (si * a + co * c) - dy) * mixRotate;
            } else {
                r += offsetRotation;
            }
            // Wrapping before the mix makes a partial turn go the short way round.
            r = wrapPi(r) * mixRotate;
            const float co = stable::Cos(r), si = stable::Sin(r);
            bone.a = co * a - si * c;
            bone.b = co * b - si * d;
            bone.c = si * a + co * c;
            bone.d = si * b + co * d;
        }
        if (old) bone.appliedValid = false;
        else bone.updateAppliedTransform();
    }
}

void PathConstraint::pointBefore(float p, const float* w, float* out) const {
    // p is negative, so stepping toward the handle goes backward: knot (0, 0), handle (10, 0) and
    // p -5 give (-5, 0).
    const float r = stable::Atan2(w[3] - w[1], w[2] - w[0]);
    out[0] = w[0] + p * stable::Cos(r);
    out[1] = w[1] + p * stable::Sin(r);
    out[2] = r;
}

void PathConstraint::pointAfter(float p, const float* w, float* out) const {
    // The direction runs from the last handle to the last knot, and p is the distance beyond that
    // knot.
    const float r = stable::Atan2(w[3] - w[1], w[2] - w[0]);
    out[0] = w[2] + p * stable::Cos(r);
    out[1] = w[3] + p * stable::Sin(r);
    out[2] = r;
}

bool PathConstraint::computeWorldPositions(const PathAttachment& path, int count, bool tangents) {
    const Slot& slot = *target;
    const bool closed = path.closed;
    const bool old = slot.bone.skeleton.data.generation < 40;
    const int verticesLength = path.worldVerticesLength;
    int curveCount = verticesLength / 6;
    // One spare point, because in tangent mode update still reads a position after the last
    // bone's.
    m_points.assign(size_t(count) * 3 + 3, 0.0f);
    float pos = position;
    const auto multiplier = [&](float pathLength) {
        switch (data.spacingMode) {
        case SpacingMode::Percent: return pathLength;
        case SpacingMode::Proportional: return pathLength / float(count);
        default: return 1.0f;
        }
    };

    if (!path.constantSpeed) {
        // Setup-pose curve lengths from the file; the fraction within a curve is its parameter.
        curveCount -= closed ? 1 : 2;
        // curveCount is now the index of the last curve: four knots are 24 floats, which gives 2
        // on an open path and 3 on a closed one.
        if (curveCount < 0 || size_t(curveCount) >= path.lengths.size()) return false;
        const float* lengths = path.lengths.data();
        const float pathLength = lengths[curveCount];
        if (!(pathLength > 0)) return false;
        if (data.positionMode == PositionMode::Percent) pos *= pathLength;
        m_world.resize(8);
        float* world = m_world.data();
        int prevCurve = -3; // -1 before the start, -2 after the end
        // world holds one curve at a time and is recomputed only when the walk enters another. A
        // curve takes 8 floats; an end needs just its knot and handle, 4 floats.
        const auto show = [&](int curve, int start) {
            if (curve == prevCurve) return;
            prevCurve = curve;
            path.computeWorldVertices(slot, start, curve >= 0 ? 8 : 4, world, 0, 2);
        };
        walkPoints(
            m_spaces.data(), m_points.data(), count, pos, multiplier(pathLength), pathLength, closed, tangents,
            [&](float p, float* out) {
                if (p < 0) {
                    show(-1, 2);
                    pointBefore(p, world, out);
                } else {
                    show(-2, verticesLength - 6);
                    pointAfter(p - pathLength, world, out);
                }
            },
            [&](float p, bool tangent, float* out) {
                int curve;
                const float t = fractionIn(lengths, curveCount + 1, p, curve);
                if (closed && curve == curveCount) { // the closing curve: last knot round to the first
                    if (curve != prevCurve) {
                        prevCurve = curve;
                        // The closing curve's vertices lie at both ends of the array: the last
                        // knot with its outgoing handle, then the first knot's incoming handle and
                        // that knot.
                        path.computeWorldVertices(slot, verticesLength - 4, 4, world, 0, 2);
                        path.computeWorldVertices(slot, 0, 4, world, 4, 2);
                    }
                } else {
                    show(curve, curve * 6 + 2);
                }
                cubicAt(world).point(t, tangent, out);
            });
        return true;
    }

    // Constant speed: measure the posed path. World vertices from the first knot on.
    int worldLength;
    if (closed) {
        // The leading handle moves to the end and the first knot is repeated, so three knots, 18
        // floats, become 3 * 6 + 2 = 20. An open path drops its two outer handles instead, leaving
        // 14.
        worldLength = verticesLength + 2;
        m_world.resize(size_t(worldLength));
        path.computeWorldVertices(slot, 2, verticesLength - 2, m_world.data(), 0, 2);
        path.computeWorldVertices(slot, 0, 2, m_world.data(), verticesLength - 2, 2);
        m_world[size_t(worldLength) - 2] = m_world[0];
        m_world[size_t(worldLength) - 1] = m_world[1];
    } else {
        --curveCount;
        worldLength = verticesLength - 4;
        m_world.resize(size_t(std::max(worldLength, 0)));
        path.computeWorldVertices(slot, 2, worldLength, m_world.data(), 0, 2);
    }
    if (curveCount < 1) return false;
    const float* world = m_world.data();
    m_curves.resize(size_t(curveCount));
    float pathLength = 0;
    for (int i = 0; i < curveCount; ++i) {
        pathLength += cubicAt(world + i * 6).length(4);
        m_curves[size_t(i)] = pathLength;
    }
    if (!(pathLength > 0)) return false;
    if (data.positionMode == PositionMode::Percent) pos *= pathLength;
    else if (old) pos *= pathLength / std::max(path.lengths.empty() ? pathLength : path.lengths[size_t(curveCount) - 1], kEpsilon);
    float segments[10];
    int prevCurve = -1;
    walkPoints(
        m_spaces.data(), m_points.data(), count, pos, multiplier(pathLength), pathLength, closed, tangents,
        [&](float p, float* out) {
            if (p < 0) pointBefore(p, world, out);
            else pointAfter(p - pathLength, world + worldLength - 4, out);
        },
        [&](float p, bool tangent, float* out) {
            int curve;
            const float f = fractionIn(m_curves.data(), curveCount, p, curve);
            const Cubic cubic = cubicAt(world + curve * 6);
            if (curve != prevCurve) {
                prevCurve = curve;
                cubic.length(10, segments);
            }
            // Re-measure within the curve so equal distances give equal arc lengths.
            int segment;
            // f is a fraction of the four-step length, so it is applied to the ten-step total in
            // segments[9]. Segment 3 with q 0.5 gives t 0.35.
            const float q = fractionIn(segments, 10, f * segments[9], segment);
            cubic.point((float(segment) + q) * 0.1f, tangent, out);
        });
    return true;
}

} // namespace skel
