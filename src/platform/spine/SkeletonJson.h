#pragma once
// Reads the Spine editor's JSON skeleton export (3.8 and 4.x) against an atlas.
// Never throws: a file that is not a valid skeleton gives null and error().
// Damage the skeleton can do without (a constraint naming a missing bone, a
// cycle through constraints, a path without vertices) leaves that item out
// with one line in warnings(); the skeleton still loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    // Regions and meshes take their UVs from atlas; without one every
    // attachment maps onto the whole texture.
    explicit SkeletonJson(const Atlas* atlas) : m_atlas(atlas) {}

    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    // name appears in error and warning text only.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json, const std::string& name);
    const std::string& error() const { return m_error; }
    // Lines about what the last read left out, each starting with the file name.
    const std::vector<std::string>& warnings() const { return m_warnings; }

    float scale = 1; // applied to positions, sizes and vertices while reading

private:
    const Atlas* m_atlas;
    std::string m_error;
    std::vector<std::string> m_warnings;
};

} // namespace skel
