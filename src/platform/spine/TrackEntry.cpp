/*
 * Maps an entry's running track time onto its animation's range and finds where the current pass
 * ends.
 */
#include "platform/spine/TrackEntry.h"

#include <algorithm>
#include <cmath>

namespace skel {

float TrackEntry::animationTime() const {
    if (loop) {
        const float span = animationEnd - animationStart;
        if (span == 0) return animationStart;
        // Range 1 to 3 at trackTime 5: fmod(5, 2) + 1 = 2.
        return std::fmod(trackTime, span) + animationStart;
    }
    return std::min(trackTime + animationStart, animationEnd);
}

float TrackEntry::trackComplete() const {
    const float span = animationEnd - animationStart;
    if (span != 0) {
        if (loop) return span * (1 + std::floor(trackTime / span));
        if (trackTime < span) return span;
    }
    return trackTime;
}

} // namespace skel
