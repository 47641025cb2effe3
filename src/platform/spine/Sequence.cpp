/*
 * Builds the region names of flip-book frames and picks the frame a slot shows, clamped to the
 * frame count.
 */
#include "platform/spine/Sequence.h"

#include <algorithm>

namespace skel {

std::string Sequence::frameName(const std::string& base, int i) const {
    std::string number = std::to_string(start + i);
    // With start 1, i 4 and digits 3, "5" becomes "005".
    if (int(number.size()) < digits) number.insert(0, size_t(digits) - number.size(), '0');
    return base + number;
}

int Sequence::frame(int sequenceIndex) const {
    const int i = sequenceIndex >= 0 ? sequenceIndex : setupIndex;
    return std::clamp(i, 0, std::max(0, count - 1));
}

} // namespace skel
