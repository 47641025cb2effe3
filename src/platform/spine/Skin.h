#pragma once
// A named set of attachments, keyed by (slot index, attachment key).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spine/Attachment.h"

namespace skel {

// Orders (slot, key) pairs so lookups by string_view allocate nothing.
struct SkinKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        if (a.first != b.first) return a.first < b.first;
        return std::string_view(a.second) < std::string_view(b.second);
    }
};

class Skin {
public:
    explicit Skin(std::string skinName) : name(std::move(skinName)) {}
    void setAttachment(int slot, const std::string& key, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slot, std::string_view key) const;

    std::string name;
    std::vector<int> bones; // skin-required bones this skin switches on
    // Skin-required constraints this skin switches on (indices per kind).
    std::vector<int> ikConstraints, transformConstraints, pathConstraints, physicsConstraints;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>, SkinKeyLess> attachments;
};

} // namespace skel
