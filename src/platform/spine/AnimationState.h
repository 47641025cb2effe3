#pragma once
// Plays animations on numbered tracks and cross-fades between them.
//
// Each track has a current entry, a queue (next chain) and the entries it is
// still fading out of. apply() poses the outgoing entries first, then the
// incoming one with a weight ramping 0 -> 1 over mixDuration; a property both
// key is held at the outgoing value and moved to the incoming one, so the
// fade never dips toward the setup pose. Listener calls are queued while the
// state changes and delivered afterwards, so a listener may set animations.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/spine/AnimationStateData.h"
#include "platform/spine/TrackEntry.h"

namespace skel {

class Skeleton;

class AnimationState {
public:
    explicit AnimationState(const AnimationStateData& data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void update(float delta);
    // Poses the skeleton; false when no track had anything to apply.
    bool apply(Skeleton& skeleton);

    // Null when the skeleton has no animation of that name.
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queued after the track's last entry; delay <= 0 ends the mix |delay| s before it completes.
    TrackEntry* addAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    // Fades the track out to the lower tracks (or the setup pose) over mix seconds.
    TrackEntry* setEmptyAnimation(int track, float mix);
    TrackEntry* addEmptyAnimation(int track, float mix, float delay);
    void setEmptyAnimations(float mix);
    void clearTrack(int track);
    void clearTracks();

    TrackEntry* current(int track) const;
    void setListener(AnimationStateListener l) { m_listener = std::move(l); }

    const AnimationStateData& data;
    float timeScale = 1;

private:
    struct Queued {
        EventType type;
        TrackEntry* entry;
        const Event* event;
    };

    TrackEntry* newEntry(int track, const Animation* animation, bool loop, const TrackEntry* last);
    TrackEntry* expandToIndex(int track);
    void setCurrent(int track, TrackEntry* entry, bool interrupt);
    void clearNext(TrackEntry* entry);
    bool updateMixingFrom(TrackEntry* to, float delta);
    float applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend);
    void applyAttachments(const Timeline& t, Skeleton& skeleton, float time, MixBlend blend, bool keyed);
    void applyRotate(const Timeline& t, Skeleton& skeleton, float time, float alpha, MixBlend blend, TrackEntry& entry,
                     size_t index, bool firstFrame);
    void queueEvents(TrackEntry* entry, float animationTime);
    void computeModes();
    void computeHold(TrackEntry* entry, std::vector<uint64_t>& seen);
    void queue(EventType type, TrackEntry* entry, const Event* event = nullptr);
    void end(TrackEntry* entry);
    void drain();

    std::vector<TrackEntry*> m_tracks;
    std::vector<const Event*> m_fired;
    std::vector<Queued> m_queue;
    std::vector<TrackEntry*> m_disposed;
    std::vector<uint64_t> m_ids; // scratch for property ids
    AnimationStateListener m_listener;
    std::unique_ptr<Animation> m_empty;
    int m_unkeyedState = 0;
    bool m_modesDirty = false;
    bool m_draining = false;
};

} // namespace skel
