#pragma once
// Attachments: what a slot shows. Regions and meshes are drawn; clipping
// polygons cut what is drawn after them; paths steer path constraints;
// bounding boxes and points are read so files load, and skipped.

#include <cstdint>
#include <string>

namespace skel {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class AttachmentType : unsigned char { Region, Mesh, BoundingBox, Clipping, Path, Point };

class Attachment {
public:
    Attachment(AttachmentType t, std::string n) : type(t), name(std::move(n)) {}
    virtual ~Attachment() = default;

    // Meshes, paths, clipping polygons and bounding boxes: vertices on bones.
    bool isVertex() const { return type != AttachmentType::Region && type != AttachmentType::Point; }

    AttachmentType type;
    std::string name;
    std::string path; // atlas region name, defaults to the name
    uint32_t id = 0;  // unique within its skeleton data: what deform and sequence keys key
};

} // namespace skel
