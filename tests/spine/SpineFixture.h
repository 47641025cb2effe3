#pragma once
// Loads the hand-written skeletons under tests/spine/fixtures.

#include <memory>
#include <string>
#include <vector>

#include "platform/spine/Atlas.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"

namespace skel::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(VARNHOLD_SOURCE_DIR) + "/tests/spine/fixtures/" + name;
}

struct Loaded {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
    std::string error;
};

inline Loaded LoadFixture(const std::string& json, const std::string& atlas) {
    Loaded l;
    l.atlas = Atlas::Load(FixturePath(atlas), l.error);
    if (!l.atlas) return l;
    SkeletonJson reader(l.atlas.get());
    l.data = reader.readSkeletonDataFile(FixturePath(json));
    l.error = reader.error();
    return l;
}

// Skeleton JSON written inline by a test, read without an atlas.
inline std::unique_ptr<SkeletonData> ReadInline(const std::string& json, std::string* error = nullptr,
                                                std::vector<std::string>* warnings = nullptr) {
    SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(json, "inline.json");
    if (error) *error = reader.error();
    if (warnings) *warnings = reader.warnings();
    return data;
}

// The start of a skeleton file of a data generation ("3.8.99", "4.0.64", "4.1.24", "4.2.0"):
// the opening brace and the "skeleton" header.
inline std::string Header(const std::string& version) {
    std::string text = R"({ "skeleton": { "spine": ")";
    text += version;
    text += R"(" },)";
    return text;
}

// Text with every "$" replaced by the given word (key spellings that differ between generations).
inline std::string Fill(std::string text, const std::string& word) {
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + word.size()))
        text.replace(at, 1, word);
    return text;
}

} // namespace skel::test
