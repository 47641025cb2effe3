#pragma once
// An attachment made of vertices, either in the slot's bone space or weighted
// across several bones; the slot's deform array (deform keys) moves them.
// Meshes, paths, clipping polygons and bounding boxes are vertex attachments.

#include <vector>

#include "platform/spine/Attachment.h"

namespace skel {

class Slot;

class VertexAttachment : public Attachment {
public:
    VertexAttachment(AttachmentType t, std::string n) : Attachment(t, std::move(n)), timelineAttachment(this) {}

    // World positions of the floats [start, start + count) of this attachment
    // (two per vertex), written from out[offset] every `stride` floats.
    void computeWorldVertices(const Slot& slot, int start, int count, float* out, int offset, int stride) const;
    bool isWeighted() const { return !bones.empty(); }
    // Floats of a full deform array: two per vertex, or two per bone influence when weighted.
    int deformLength() const { return isWeighted() ? int(vertices.size() / 3 * 2) : int(vertices.size()); }

    std::vector<int> bones;      // weighted: per vertex a count, then that many bone indices
    std::vector<float> vertices; // unweighted: x,y pairs; weighted: bindX, bindY, weight per influence
    int worldVerticesLength = 0; // floats: two per vertex
    // Deform and sequence keys on this attachment drive the slot: itself, or
    // for a linked mesh that shares its parent's timelines, the parent.
    const VertexAttachment* timelineAttachment;
};

// A Bézier path for path constraints: per knot an incoming handle, the knot
// and an outgoing handle.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string n) : VertexAttachment(AttachmentType::Path, std::move(n)) {}

    bool closed = false;
    bool constantSpeed = true;  // positions measured along the deformed path every frame
    std::vector<float> lengths; // setup-pose length at the end of each curve
};

// A polygon that clips the slots drawn after it, up to and including endSlot.
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string n) : VertexAttachment(AttachmentType::Clipping, std::move(n)) {}

    int endSlot = -1; // -1: to the end of the draw order
    // Unweighted: the polygon cut into convex pieces once, as vertex indices in
    // clockwise order. Any affine bone transform keeps them convex; without
    // deform keys every frame reuses them.
    std::vector<std::vector<int>> convexPieces;
};

} // namespace skel
