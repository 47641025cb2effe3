#pragma once
// One animation playing (or queued) on a track of an AnimationState.
// Callers may change mixDuration, timeScale, alpha and the listener after
// set/add; the entry stays valid until its Dispose event has been delivered.

#include <functional>
#include <vector>

#include "platform/spine/Animation.h"

namespace skel {

class AnimationState;
struct TrackEntry;

enum class EventType : unsigned char { Start, Interrupt, End, Dispose, Complete, Event };
using AnimationStateListener = std::function<void(AnimationState&, EventType, TrackEntry&, const Event*)>;

struct TrackEntry {
    // How a timeline of this entry meets the pose, worked out when tracks change.
    enum class Mode : unsigned char { Subsequent, First, HoldSubsequent, HoldFirst, HoldMix };

    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    bool holdPrevious = false;
    float delay = 0;          // seconds of the previous entry's track time before this one starts
    float trackTime = 0, trackLast = -1, nextTrackLast = -1;
    float trackEnd = 3.4e38f; // the track clears after this much track time
    float timeScale = 1, alpha = 1;
    float animationStart = 0, animationEnd = 0, animationLast = -1, nextAnimationLast = -1;
    float mixTime = 0, mixDuration = 0; // cross-fade in from mixingFrom, unscaled seconds
    float interruptAlpha = 1, totalAlpha = 0;
    float eventThreshold = 0; // while fading out, events fire as long as the new entry's weight is below this
    MixBlend mixBlend = MixBlend::Replace;
    TrackEntry* previous = nullptr;
    TrackEntry* next = nullptr;
    TrackEntry* mixingFrom = nullptr;
    TrackEntry* mixingTo = nullptr;
    AnimationStateListener listener;
    std::vector<Mode> timelineModes;            // per timeline of animation
    std::vector<TrackEntry*> timelineHoldMix;   // per timeline, for Mode::HoldMix
    std::vector<float> timelinesRotation;       // per timeline: mix angle so far, last bone difference

    // Animation time for the current track time (wrapped when looping).
    float animationTime() const;
    // Track time at which the current loop (or the whole animation) completes.
    float trackComplete() const;
    bool isComplete() const { return trackTime >= animationEnd - animationStart; }
};

} // namespace skel
