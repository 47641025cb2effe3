#pragma once
// Reads the Spine editor's JSON skeleton export (3.8 and 4.x) against an atlas.
// Never throws: a file that is not a valid skeleton gives null and error().

#include <memory>
#include <string>
#include <string_view>

namespace skel {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    // Regions and meshes take their UVs from atlas; without one every
    // attachment maps onto the whole texture.
    explicit SkeletonJson(const Atlas* atlas) : m_atlas(atlas) {}

    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    // name appears in error text only.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json, const std::string& name);
    const std::string& error() const { return m_error; }

    float scale = 1; // applied to positions, sizes and vertices while reading

private:
    const Atlas* m_atlas;
    std::string m_error;
};

} // namespace skel
