#pragma once
// A flip-book on a region or mesh: one atlas region per frame, named after
// the attachment's path and the frame number. Which frame shows is the slot's
// sequence index (set by sequence keys), or the setup frame.

#include <string>
#include <vector>

namespace skel {

struct AtlasRegion;

struct Sequence {
    int count = 0;
    int start = 1;      // number of the first frame in the region names
    int digits = 0;     // zero-padding of that number
    int setupIndex = 0; // frame shown without sequence keys
    std::vector<const AtlasRegion*> regions; // per frame

    // Region name of frame i: base, then start + i padded with zeros to digits.
    std::string frameName(const std::string& base, int i) const;
    // Frame for a slot's sequence index (-1: the setup frame), within range.
    int frame(int sequenceIndex) const;
};

} // namespace skel
