#pragma once
// Attachments: what a slot shows. Regions and meshes are drawn; bounding
// boxes, clipping, paths and points are read so files load, and skipped.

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

    AttachmentType type;
    std::string name;
    std::string path; // atlas region name, defaults to the name
};

} // namespace skel
