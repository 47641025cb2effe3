/*
 * Runs each track in two steps: update() moves the clocks and relinks entries, then apply() poses
 * the skeleton and notes how far it got in nextAnimationLast and nextTrackLast, which the
 * following update() promotes. Entries hang together by raw pointers: next leads to those waiting,
 * mixingFrom to those fading out, mixingTo back to the newer one. Queuing Start, End or Dispose
 * marks the timeline modes stale until apply() recomputes them. Entries are freed at the end of
 * drain() or in the destructor, so a pointer kept beyond its Dispose call dangles.
 */
#include "platform/spine/AnimationState.h"

// Index:
//   set / add / empty ... entries enter a track (setCurrent, expandToIndex)
//   update .............. delays, queued entries taking over, fades ending
//   apply ............... outgoing entries first, then the current one
//   computeModes ........ per timeline: fade from setup, blend, or hold
//   queue / drain ....... listener calls, delivered after the state settles

#include <algorithm>
#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

namespace {

// Both are added to m_unkeyedState, which grows by 2 per apply(). At a base of 4 a pass writes 5
// or 6; the next pass has base 6 and takes both as untouched, so no slot has to be reset in
// between.
constexpr int kSetup = 1, kCurrent = 2; // slot attachment states within one apply pass

// The entry's last and current animation times, wrapped into one loop pass.
void passTimes(const TrackEntry& e, float& lastTime, float& time) {
    // With a duration of 2, a last time of 1.9 and a time of 2.1 become 1.9 and 0.1: last above
    // time is how a wrap shows. A last time at or below zero is left as it is.
    lastTime = e.animationLast;
    time = e.animationTime();
    const float d = e.animation->duration;
    if (e.loop && d != 0) {
        time = std::fmod(time, d);
        if (lastTime > 0) lastTime = std::fmod(lastTime, d);
    }
}

} // namespace

// stateData is held by reference and must outlive this object. The empty animation has no
// timelines, so an entry playing it poses nothing and merely gives the outgoing entry something to
// fade against.
AnimationState::AnimationState(const AnimationStateData& stateData)
    : data(stateData), m_empty(std::make_unique<Animation>("<empty>", std::vector<Timeline>{}, 0.0f)) {}

AnimationState::~AnimationState() {
    // No listener calls from here: whoever listens may already be gone.
    std::vector<TrackEntry*> all;
    for (TrackEntry* t : m_tracks)
        for (TrackEntry* e = t; e; e = e->mixingFrom) {
            all.push_back(e);
            for (TrackEntry* n = e->next; n; n = n->next) all.push_back(n);
        }
    for (TrackEntry* e : m_disposed) all.push_back(e);
    std::sort(all.begin(), all.end());
    // An entry may be reachable by more than one route, such as a fade chain and m_disposed, and
    // must be deleted once.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (TrackEntry* e : all) delete e;
}

TrackEntry* AnimationState::current(int track) const {
    return track >= 0 && size_t(track) < m_tracks.size() ? m_tracks[size_t(track)] : nullptr;
}

TrackEntry* AnimationState::expandToIndex(int track) {
    // A negative track would turn into a huge size here, so callers rule it out first. Tracks that
    // are skipped over stay null.
    if (size_t(track) >= m_tracks.size()) m_tracks.resize(size_t(track) + 1, nullptr);
    return m_tracks[size_t(track)];
}

TrackEntry* AnimationState::newEntry(int track, const Animation* animation, bool loop, const TrackEntry* last) {
    auto* e = new TrackEntry;
    e->animation = animation;
    e->trackIndex = track;
    e->loop = loop;
    e->animationEnd = animation->duration;
    // last is the entry this one follows. Without one there is nothing to fade from, so the mix
    // takes no time.
    e->mixDuration = last ? data.getMix(last->animation, animation) : 0;
    return e;
}

// ---- set / add / empty ------------------------------------------------------

TrackEntry* AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    const Animation* a = data.skeletonData.findAnimation(name);
    return a ? setAnimation(track, a, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop) {
    if (track < 0 || !animation) return nullptr;
    bool interrupt = true;
    TrackEntry* cur = expandToIndex(track);
    if (cur) {
        if (cur->nextTrackLast == -1) {
            // Never applied: nothing to fade out of, drop it.
            m_tracks[size_t(track)] = cur->mixingFrom;
            queue(EventType::Interrupt, cur);
            end(cur);
            clearNext(cur);
            TrackEntry* from = cur->mixingFrom;
            cur->mixingFrom = nullptr;
            if (from) from->mixingTo = nullptr;
            // The new entry fades from what was really posed, so the mix time is looked up for
            // that pair. That older entry has already had its Interrupt, hence the flag is
            // cleared.
            cur = from;
            interrupt = false;
        } else {
            clearNext(cur);
        }
    }
    TrackEntry* entry = newEntry(track, animation, loop, cur);
    setCurrent(track, entry, interrupt);
    // Listeners run after all links are in place, so a call back into this object finds the new
    // entry as the current one.
    drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* a = data.skeletonData.findAnimation(name);
    return a ? addAnimation(track, a, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop, float delay) {
    if (track < 0 || !animation) return nullptr;
    TrackEntry* last = expandToIndex(track);
    if (last)
        while (last->next) last = last->next;
    // The mix time is that of the pair formed with the end of the queue, not with the entry
    // playing now.
    TrackEntry* entry = newEntry(track, animation, loop, last);
    if (!last) {
        setCurrent(track, entry, true);
        drain();
    } else {
        last->next = entry;
        entry->previous = last;
        // If trackComplete() gives 2 and the mix is 0.2, a delay of 0 becomes 1.8 and a delay of
        // -0.5 becomes 1.3. The result is measured in the track time of the entry before it and is
        // cut off at 0.
        if (delay <= 0) delay = std::max(0.0f, delay + last->trackComplete() - entry->mixDuration);
    }
    // An entry that went straight onto an empty track keeps its delay too: update() counts a
    // positive one down and apply() skips the track until then. Zero or less means no wait.
    entry->delay = delay;
    return entry;
}

TrackEntry* AnimationState::setEmptyAnimation(int track, float mix) {
    TrackEntry* e = setAnimation(track, m_empty.get(), false);
    // Ending the track at the fade length lets update() remove the entry once the fade is over;
    // otherwise it would stay current with nothing to pose.
    if (e) e->mixDuration = e->trackEnd = mix;
    return e;
}

TrackEntry* AnimationState::addEmptyAnimation(int track, float mix, float delay) {
    TrackEntry* e = addAnimation(track, m_empty.get(), false, delay);
    if (!e) return nullptr;
    // addAnimation() took off the configured mix time, so that is put back and the requested one
    // taken off. With trackComplete() at 2, a configured 0.2 and a mix of 0.5, 1.8 becomes 1.5. An
    // entry without a predecessor had no delay derived and is left alone.
    if (delay <= 0 && e->previous) e->delay = std::max(0.0f, e->delay + e->mixDuration - mix);
    e->mixDuration = e->trackEnd = mix;
    return e;
}

void AnimationState::setEmptyAnimations(float mix) {
    for (size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i]) setEmptyAnimation(int(i), mix);
}

void AnimationState::clearTrack(int track) {
    TrackEntry* cur = current(track);
    if (!cur) return;
    end(cur);
    clearNext(cur);
    for (TrackEntry* e = cur; e->mixingFrom;) {
        // The next link is read before it is cut, because the loop goes on from there. End is
        // queued for the current entry first, then from the newest outgoing entry to the oldest.
        TrackEntry* from = e->mixingFrom;
        end(from);
        e->mixingFrom = nullptr;
        from->mixingTo = nullptr;
        e = from;
    }
    m_tracks[size_t(track)] = nullptr;
    drain();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i) clearTrack(int(i));
    m_tracks.clear();
}

void AnimationState::setCurrent(int track, TrackEntry* entry, bool interrupt) {
    TrackEntry* from = expandToIndex(track);
    m_tracks[size_t(track)] = entry;
    entry->previous = nullptr;
    if (from) {
        if (interrupt) queue(EventType::Interrupt, from);
        entry->mixingFrom = from;
        from->mixingTo = entry;
        // The new fade starts at zero. If from was itself 0.1 s into a 0.4 s fade, interruptAlpha
        // is multiplied by 0.25, and applyMixingFrom() scales from's weight by it.
        entry->mixTime = 0;
        // An interrupted fade keeps the weight it had reached.
        if (from->mixingFrom && from->mixDuration > 0)
            entry->interruptAlpha *= std::min(1.0f, from->mixTime / from->mixDuration);
        from->timelinesRotation.clear(); // it may have been mixing in: its turn directions start over
    }
    queue(EventType::Start, entry);
}

void AnimationState::clearNext(TrackEntry* entry) {
    // Entries still waiting have not started, so they get Dispose without End. They are freed
    // later by drain(), which is why n->next can still be read here.
    for (TrackEntry* n = entry->next; n; n = n->next) queue(EventType::Dispose, n);
    entry->next = nullptr;
}

// ---- update -----------------------------------------------------------------

void AnimationState::update(float delta) {
    delta *= timeScale;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntry* cur = m_tracks[i];
        if (!cur) continue;
        // apply() writes just the next values, so the event window of this frame begins where the
        // last applied one ended.
        cur->animationLast = cur->nextAnimationLast;
        cur->trackLast = cur->nextTrackLast;
        float curDelta = delta * cur->timeScale;
        if (cur->delay > 0) {
            cur->delay -= curDelta;
            if (cur->delay > 0) continue;
            // Time beyond the delay is played at once: a delay of 0.1 and a step of 0.25 leave
            // 0.15.
            curDelta = -cur->delay;
            cur->delay = 0;
        }
        if (TrackEntry* next = cur->next) {
            // The delay of the waiting entry is compared with the time last applied, not with the
            // time this step will reach.
            const float nextTime = cur->trackLast - next->delay;
            if (nextTime >= 0) {
                next->delay = 0;
                // The newcomer gets the overshoot plus this step in its own time scale. With a
                // delay of 1, a last time of 1.05, a step of 0.016 and scales of 1 it starts at
                // 0.066. A stopped current entry would divide by zero, so it hands over nothing.
                next->trackTime += cur->timeScale == 0 ? 0 : (nextTime / cur->timeScale + delta) * next->timeScale;
                cur->trackTime += curDelta;
                cur->next = nullptr;
                setCurrent(int(i), next, true);
                // The continue below skips updateMixingFrom() for this track, so the whole fade
                // chain is advanced here instead.
                for (TrackEntry* e = next; e->mixingFrom; e = e->mixingFrom) e->mixTime += delta;
                continue;
            }
        } else if (cur->trackLast >= cur->trackEnd && !cur->mixingFrom) {
            // The test uses the applied time, so the end of the track has been posed before the
            // entry goes. While something is still fading out, the entry stays.
            m_tracks[i] = nullptr;
            end(cur);
            continue;
        }
        if (cur->mixingFrom && updateMixingFrom(cur, delta)) {
            // Every fade of this track is over.
            TrackEntry* from = cur->mixingFrom;
            cur->mixingFrom = nullptr;
            if (from) from->mixingTo = nullptr;
            for (; from; from = from->mixingFrom) end(from);
        }
        cur->trackTime += curDelta;
    }
    drain();
}

bool AnimationState::updateMixingFrom(TrackEntry* to, float delta) {
    TrackEntry* from = to->mixingFrom;
    if (!from) return true;
    // Recursion reaches the oldest fade first. finished tells whether all older fades of the chain
    // are over.
    const bool finished = updateMixingFrom(from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // mixTime > 0: the outgoing entry has been applied at least once.
    if (to->mixTime > 0 && to->mixTime >= to->mixDuration) {
        // And applied at weight 0, so what it keyed is back where it belongs.
        if (from->totalAlpha == 0 || to->mixDuration == 0) {
            // Takes from out of the middle of the chain while an older fade may still run. Its
            // interruptAlpha moves to the newer entry, which from now on fades out of that older
            // one.
            to->mixingFrom = from->mixingFrom;
            if (from->mixingFrom) from->mixingFrom->mixingTo = to;
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom = nullptr;
            end(from);
        }
        // True lets update() end whatever remains of the chain. That includes entries held at a
        // weight above 0, which the test above leaves linked.
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta;
    return false;
}

// ---- apply ------------------------------------------------------------------

bool AnimationState::apply(Skeleton& skeleton) {
    // The loops below index timelineModes by timeline, so the modes have to match the current
    // links before posing starts.
    if (m_modesDirty) computeModes();
    bool applied = false;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntry* cur = m_tracks[i];
        if (!cur || cur->delay > 0) continue;
        applied = true;
        const MixBlend blend = i == 0 ? MixBlend::First : cur->mixBlend;
        float mix = cur->alpha;
        // The return value is the progress of the fade: with an alpha of 1, 0.25 s into a 1 s mix
        // gives a weight of 0.25. Without a fade, an entry past its trackEnd with nothing waiting
        // drops to 0, which takes its keyed values back out.
        if (cur->mixingFrom) mix *= applyMixingFrom(cur, skeleton, blend);
        else if (cur->trackTime >= cur->trackEnd && !cur->next) mix = 0;

        const float time = cur->animationTime();
        const auto& timelines = cur->animation->timelines;
        float lastTime, t;
        passTimes(*cur, lastTime, t);
        const bool fullWeight = (i == 0 && mix == 1) || blend == MixBlend::Add;
        // Each timeline owns two floats of rotation memory. A size that does not match means a
        // fresh start, which is also how setCurrent() asks for one by clearing the vector.
        const bool firstFrame = cur->timelinesRotation.size() != timelines.size() * 2;
        if (firstFrame) cur->timelinesRotation.assign(timelines.size() * 2, 0.0f);
        for (size_t ti = 0; ti < timelines.size(); ++ti) {
            const Timeline& tl = timelines[ti];
            if (tl.kind == TimelineKind::Attachment) {
                applyAttachments(tl, skeleton, t, blend, true);
                continue;
            }
            MixBlend tb = blend;
            // At partial weight, the first entry to key a property mixes from the setup pose.
            // Mixing from the present value would add up frame after frame, as the skeleton keeps
            // its pose between calls.
            if (!fullWeight && cur->timelineModes[ti] != TrackEntry::Mode::Subsequent) tb = MixBlend::Setup;
            if (!fullWeight && tl.kind == TimelineKind::Rotate) applyRotate(tl, skeleton, t, mix, tb, *cur, ti, firstFrame);
            else tl.apply(skeleton, lastTime, t, &m_fired, mix, tb, MixDirection::In);
        }
        // Has to run while m_fired is still filled and before the next times are overwritten for
        // the coming frame.
        queueEvents(cur, time);
        m_fired.clear();
        cur->nextAnimationLast = time;
        cur->nextTrackLast = cur->trackTime;
    }
    // Attachments keyed only by fading-out entries go back to the setup pose.
    const int setupState = m_unkeyedState + kSetup;
    // A slot claimed by a current entry carries the kCurrent mark instead and keeps its
    // attachment. An empty setup name means the slot shows nothing.
    for (auto& slot : skeleton.slots) {
        if (slot->attachmentState != setupState) continue;
        const std::string& key = slot->data.attachmentName;
        slot->setAttachment(key.empty() ? nullptr : skeleton.getAttachment(slot->data.index, key));
    }
    m_unkeyedState += 2;
    drain();
    return applied;
}

float AnimationState::applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend) {
    TrackEntry* from = to->mixingFrom;
    // Older fades pose first, so each newer entry mixes over their result.
    if (from->mixingFrom) applyMixingFrom(from, skeleton, blend);
    float mix;
    if (to->mixDuration == 0) {
        // A mix without length gives a fading weight of 0, and starting from the setup pose then
        // undoes what the entry had keyed.
        mix = 1;
        if (blend == MixBlend::First) blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to->mixTime / to->mixDuration);
        if (blend != MixBlend::First) blend = from->mixBlend;
    }
    // An alpha of 0.8, an interruptAlpha of 0.5 and a mix of 0.25 give 0.4 held and 0.3 fading.
    const float alphaHold = from->alpha * to->interruptAlpha, alphaMix = alphaHold * (1 - mix);
    const bool events = mix < from->eventThreshold;
    const float time = from->animationTime();
    float lastTime, t;
    passTimes(*from, lastTime, t);
    const auto& timelines = from->animation->timelines;
    const bool firstFrame = from->timelinesRotation.size() != timelines.size() * 2;
    if (firstFrame) from->timelinesRotation.assign(timelines.size() * 2, 0.0f);
    from->totalAlpha = 0;
    for (size_t i = 0; i < timelines.size(); ++i) {
        const Timeline& tl = timelines[i];
        MixBlend tb = MixBlend::Setup;
        float alpha = alphaMix;
        // The mode picks weight and starting pose: the Subsequent modes build on what is already
        // there, the others on the setup pose. Draw order has no partial weight, so it is skipped
        // where an entry seen earlier by computeModes() keys it too.
        switch (from->timelineModes[i]) {
        case TrackEntry::Mode::Subsequent:
            if (tl.kind == TimelineKind::DrawOrder) continue;
            tb = blend;
            break;
        case TrackEntry::Mode::First: break;
        case TrackEntry::Mode::HoldSubsequent: tb = blend; alpha = alphaHold; break;
        case TrackEntry::Mode::HoldFirst: alpha = alphaHold; break;
        case TrackEntry::Mode::HoldMix: {
            const TrackEntry* hold = from->timelineHoldMix[i];
            // Held until the later entry starts to fade in, then released with it: halfway through
            // that fade the weight is half of alphaHold. computeHold() stores an entry here only
            // if its mixDuration is above 0, so the division holds.
            alpha = alphaHold * std::max(0.0f, 1 - hold->mixTime / hold->mixDuration);
            break;
        }
        }
        // updateMixingFrom() reads this sum to tell whether the last application was at weight 0.
        from->totalAlpha += alpha;
        if (tl.kind == TimelineKind::Attachment) applyAttachments(tl, skeleton, t, tb, false);
        else if (tl.kind == TimelineKind::Rotate) applyRotate(tl, skeleton, t, alpha, tb, *from, i, firstFrame);
        else tl.apply(skeleton, lastTime, t, events ? &m_fired : nullptr, alpha, tb, MixDirection::Out);
    }
    // An entry fading out still completes its loops (and its events fire below the threshold);
    // the single undo application of a zero-length mix reports nothing.
    if (to->mixDuration > 0) queueEvents(from, time);
    m_fired.clear();
    from->nextAnimationLast = time;
    from->nextTrackLast = from->trackTime;
    return mix;
}

void AnimationState::applyAttachments(const Timeline& tl, Skeleton& skeleton, float time, MixBlend blend, bool keyed) {
    Slot& slot = *skeleton.slots[size_t(tl.target)];
    if (!slot.bone.active) return;
    const std::string* key = nullptr;
    // The timeline needs at least one key. Before the first one, Setup and First show the setup
    // attachment, while other blends leave the slot as it is.
    if (time < tl.times[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) key = &slot.data.attachmentName;
    } else {
        key = &tl.attachmentNames[size_t(tl.keyAt(time))];
    }
    if (key) {
        slot.setAttachment(key->empty() ? nullptr : skeleton.getAttachment(slot.data.index, *key));
        // Outgoing entries pass keyed as false, so what they show lasts beyond this pass only if a
        // current entry claims the slot.
        if (keyed) slot.attachmentState = m_unkeyedState + kCurrent;
    }
    // Marks just the slots untouched in this pass, so the claim of a lower track survives a higher
    // one.
    if (slot.attachmentState <= m_unkeyedState) slot.attachmentState = m_unkeyedState + kSetup;
}

// Mixes a rotation the short way round as it was on the first frame of the mix,
// following the difference through later frames, so a bone never flips halfway
// when the two poses pass opposite each other.
void AnimationState::applyRotate(const Timeline& tl, Skeleton& skeleton, float time, float alpha, MixBlend blend,
                                 TrackEntry& entry, size_t index, bool firstFrame) {
    float* memory = &entry.timelinesRotation[index * 2]; // total turn so far, last difference
    if (firstFrame) memory[0] = 0;
    // At full weight the route to the target angle makes no difference, so the turn memory is not
    // needed.
    if (alpha == 1) {
        tl.apply(skeleton, 0, time, nullptr, 1, blend, MixDirection::In);
        return;
    }
    Bone& bone = *skeleton.bones[size_t(tl.target)];
    if (!bone.active) return;
    float r1, r2;
    if (time < tl.times[0]) {
        // Before the first key, Setup resets the bone and First eases it toward the setup angle;
        // the other blends leave it alone.
        if (blend == MixBlend::Setup) bone.rotation = bone.data.rotation;
        if (blend != MixBlend::First) return;
        r1 = bone.rotation;
        r2 = bone.data.rotation;
    } else {
        r1 = blend == MixBlend::Setup ? bone.data.rotation : bone.rotation;
        r2 = bone.data.rotation + tl.valueAt(0, time);
    }
    auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
    float diff = r2 - r1;
    // Wraps the difference to above -180 and up to 180. From 10 to 350 the raw 340 becomes -20.
    diff -= std::ceil(diff / 360 - 0.5f) * 360;
    float total;
    if (diff == 0) {
        total = memory[0];
    } else {
        float lastTotal = firstFrame ? 0 : memory[0];
        const float lastDiff = firstFrame ? diff : memory[1];
        const bool current = diff > 0;
        bool dir = lastTotal >= 0;
        // The difference crossing 0 (not 180) changes direction; after a whole turn it is a loop.
        if (sign(lastDiff) != sign(diff) && std::fabs(lastDiff) <= 90) {
            if (std::fabs(lastTotal) > 180) lastTotal += 360 * sign(lastTotal);
            dir = current;
        }
        // Keeps the whole turns made so far and swaps in the new remainder. After a total of 170,
        // a difference of -175 is the same turn carried on past 180, so the 360 below makes it
        // 185. After a total of 5, a difference of -3 has crossed 0 and stays -3.
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);
        if (dir != current) total += 360 * sign(lastTotal);
        memory[0] = total;
    }
    memory[1] = diff;
    // At half weight a total of 185 turns the bone by 92.5. The short way of -175 would give
    // -87.5, a visible jump from one frame to the next.
    bone.rotation = r1 + total * alpha;
}

// ---- modes ------------------------------------------------------------------

void AnimationState::computeModes() {
    m_modesDirty = false;
    // Shared by all tracks, so a lower track claims a property before a higher one, and within a
    // track the oldest fading entry does.
    std::vector<uint64_t> seen;
    for (TrackEntry* entry : m_tracks) {
        if (!entry) continue;
        while (entry->mixingFrom) entry = entry->mixingFrom;
        for (; entry; entry = entry->mixingTo)
            if (!entry->mixingTo || entry->mixBlend != MixBlend::Add) computeHold(entry, seen);
    }
}

void AnimationState::computeHold(TrackEntry* entry, std::vector<uint64_t>& seen) {
    const TrackEntry* to = entry->mixingTo;
    const auto& timelines = entry->animation->timelines;
    entry->timelineModes.assign(timelines.size(), TrackEntry::Mode::First);
    entry->timelineHoldMix.assign(timelines.size(), nullptr);
    auto addAll = [&](const std::vector<uint64_t>& ids) {
        bool added = false;
        for (uint64_t id : ids) {
            auto it = std::lower_bound(seen.begin(), seen.end(), id);
            if (it != seen.end() && *it == id) continue;
            // Inserting at the lower bound keeps the list sorted for the next search.
            seen.insert(it, id);
            added = true;
        }
        return added;
    };
    auto keys = [](const TrackEntry* e, const std::vector<uint64_t>& ids) {
        for (uint64_t id : ids)
            if (e->animation->hasProperty(id)) return true;
        return false;
    };
    for (size_t i = 0; i < timelines.size(); ++i) {
        // m_ids is reused to avoid an allocation per timeline and must be emptied first, since
        // propertyIds() appends.
        m_ids.clear();
        timelines[i].propertyIds(m_ids);
        const bool added = addAll(m_ids);
        if (to && to->holdPrevious) {
            // With holdPrevious on the newer entry, every timeline of this one stays at its held
            // weight, whether or not the newer one keys the same property.
            entry->timelineModes[i] = added ? TrackEntry::Mode::HoldFirst : TrackEntry::Mode::HoldSubsequent;
            continue;
        }
        const TimelineKind k = timelines[i].kind;
        if (!added) {
            entry->timelineModes[i] = TrackEntry::Mode::Subsequent;
        } else if (!to || k == TimelineKind::Attachment || k == TimelineKind::DrawOrder || k == TimelineKind::Event ||
                   !keys(to, m_ids)) {
            entry->timelineModes[i] = TrackEntry::Mode::First;
        } else {
            // Both entries key the property, so the older value is held while the newer one mixes
            // over it. Take A, B and C in a row: if C does not key it, A is released along with
            // the fade into C.
            entry->timelineModes[i] = TrackEntry::Mode::HoldFirst;
            // A later entry that does not key it fades the hold out.
            for (const TrackEntry* n = to->mixingTo; n; n = n->mixingTo) {
                if (keys(n, m_ids)) continue;
                if (n->mixDuration > 0) {
                    entry->timelineModes[i] = TrackEntry::Mode::HoldMix;
                    entry->timelineHoldMix[i] = const_cast<TrackEntry*>(n);
                }
                break;
            }
        }
    }
}

// ---- events -----------------------------------------------------------------

void AnimationState::queueEvents(TrackEntry* entry, float animationTime) {
    const float start = entry->animationStart, endTime = entry->animationEnd, span = endTime - start;
    // With a span of 1, going from track time 0.9 to 1.1 compares 0.9 with 0.1 and counts as a
    // completed loop. An event at 0.95 is reported before Complete, one at 0.05 after it.
    const float lastWrapped = span != 0 ? std::fmod(entry->trackLast, span) : -1;
    size_t i = 0;
    const size_t n = m_fired.size();
    // Events of the pass that just ended come before its completion.
    for (; i < n; ++i) {
        if (m_fired[i]->time < lastWrapped) break;
        if (m_fired[i]->time > endTime) continue;
        queue(EventType::Event, entry, m_fired[i]);
    }
    // Without looping, Complete needs the last time to lie below the end, so staying at the end
    // does not repeat it.
    const bool complete = entry->loop ? (span == 0 || lastWrapped > std::fmod(entry->trackTime, span))
                                      : (animationTime >= endTime && entry->animationLast < endTime);
    if (complete) queue(EventType::Complete, entry);
    for (; i < n; ++i)
        if (m_fired[i]->time >= start) queue(EventType::Event, entry, m_fired[i]);
}

void AnimationState::queue(EventType type, TrackEntry* entry, const Event* event) {
    m_queue.push_back({type, entry, event});
    // These events go with a change in which entries are linked, and the modes depend on those
    // links. The other types leave them valid.
    if (type == EventType::Start || type == EventType::End || type == EventType::Dispose) m_modesDirty = true;
}

void AnimationState::end(TrackEntry* entry) { queue(EventType::End, entry); }

void AnimationState::drain() {
    if (m_draining) return; // a listener set an animation: the outer drain delivers it
    m_draining = true;
    auto deliver = [this](EventType type, TrackEntry& e, const Event* ev) {
        if (e.listener) e.listener(*this, type, e, ev);
        if (m_listener) m_listener(*this, type, e, ev);
    };
    // Listeners may append to the queue, which can move its storage, so the loop goes by index and
    // works on a copy of each item.
    for (size_t i = 0; i < m_queue.size(); ++i) {
        const Queued q = m_queue[i];
        deliver(q.type, *q.entry, q.event);
        // An ended entry is disposed of in the same step, so its listener hears both in a fixed
        // order.
        if (q.type == EventType::End) deliver(EventType::Dispose, *q.entry, nullptr);
        if (q.type == EventType::End || q.type == EventType::Dispose) m_disposed.push_back(q.entry);
    }
    m_queue.clear();
    // Freed after the whole queue is delivered, because later items may point to the same entry.
    for (TrackEntry* e : m_disposed) delete e;
    m_disposed.clear();
    m_draining = false;
}

} // namespace skel
