#include "PhysicsFixture.h"
#include <cstring>

namespace {

// The grid over the bodies must change nothing: the same contacts in the same
// order, the same messages and notifications in the same order, and positions
// equal bit for bit, frame after frame, as the plain pair loop.
class BroadPhaseTest : public PhysicsTest {
protected:
    struct Trace {
        std::vector<uint32_t> words; // everything observed, flattened
        int contacts = 0, notifications = 0, messages = 0;
    };

    // Moves the body it is told about when `moveOnContact` is set: observers may
    // move bodies in the middle of a run, which the grid must notice.
    struct MovingObserver : Listener {
        BroadPhaseTest* test = nullptr;
        std::vector<uint32_t>* out = nullptr;
        int* count = nullptr;
        void Receive(const Message& m) override {
            const auto& c = static_cast<const PlayerCollision&>(m);
            out->insert(out->end(), {0xC0DEu, static_cast<uint32_t>(c.id), test->Id(c.entity), test->Id(c.other)});
            ++*count;
            if (test->moveOnContact && (test->Id(c.other) & 3) == 0)
                if (Collider* other = test->Col(c.other); other && !other->isStatic && test->Rb(c.other))
                    test->world.Transforms(0)->Find(c.other)->position.x += 7, other->centre.x += 7;
        }
    };

    static void Put(std::vector<uint32_t>& out, float v) {
        uint32_t w;
        std::memcpy(&w, &v, 4);
        out.push_back(w);
    }

    // Entity ids grow from run to run; traces hold them relative to the run's first.
    Entity base = 0;
    uint32_t Id(Entity e) const { return e ? e - base : ~0u; }

    uint32_t seed = 1;
    float Next(float range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * range;
    }

    // A crowded walled room: boxes of many sizes, players and clones with
    // proximity boxes, triggers, odd tags and masks, some colliders switched off
    // and on as the frames go.
    Trace Run(bool broadPhase, uint32_t sceneSeed, int bodies, int frames) {
        Deliver(); // nothing of the previous run reaches this one
        queued.received.clear();
        world.Clear();
        store.Clear();
        seed = sceneSeed;
        detection.useBroadPhase = broadPhase;
        base = Block("Floor", {.x = 0, .y = -20, .halfWidth = 800, .halfHeight = 20, .tag = 7});
        Block("WallL", {.x = -820, .y = 1500, .halfWidth = 20, .halfHeight = 1520, .tag = 7});
        Block("WallR", {.x = 820, .y = 1500, .halfWidth = 20, .halfHeight = 1520, .tag = 7});
        Block("Region", {.x = 200, .y = 60, .halfWidth = 80, .halfHeight = 60, .tag = 7, .trigger = true});
        std::vector<Entity> made;
        for (int i = 0; i < bodies; ++i) {
            BoxSpec s;
            s.x = Next(1500) - 750;
            s.y = 20 + Next(static_cast<float>(5 * bodies));
            s.halfWidth = 3 + Next(i % 9 == 0 ? 120 : 30);
            s.halfHeight = 3 + Next(i % 11 == 0 ? 90 : 30);
            s.weight = static_cast<float>(i % 4);
            s.tag = i % 13 == 0 ? 0 : i % 17 == 0 ? 1 : static_cast<int32_t>(Next(12)) - 1;
            s.layer = i % 5 == 0 ? static_cast<uint8_t>(Next(256)) : 255;
            s.trigger = i % 19 == 0;
            s.velocity = {Next(600) - 300, Next(600) - 300, 0};
            if (i % 23 == 0)
                s.fatHalfWidth = s.halfWidth + Next(30), s.fatHalfHeight = s.halfHeight + Next(30);
            made.push_back(Body(i % 13 == 0 ? "Player" : "Box", s));
        }
        Trace trace;
        MovingObserver observer;
        observer.test = this;
        observer.out = &trace.words;
        observer.count = &trace.notifications;
        detection.AddObserver(&observer);
        for (int f = 0; f < frames; ++f) {
            if (f % 20 == 0)
                for (Entity e : made)
                    Rb(e)->Velocity = {Next(800) - 400, Next(900) - 300, 0};
            if (f % 9 == 0)
                Col(made[static_cast<size_t>(Next(static_cast<float>(made.size())))])->active ^= true;
            Step();
            for (const PlayerCollision& m : queued.received) {
                trace.words.insert(trace.words.end(), {0x3E55u, static_cast<uint32_t>(m.id), Id(m.entity), Id(m.other)});
                Put(trace.words, m.extra.f);
            }
            trace.messages += static_cast<int>(queued.received.size());
            queued.received.clear();
            for (const RigidBody& body : world.Manager<RigidBodyManager>(0, CRigidBody)->components) {
                Vec2 p = Pos(body.entity);
                Put(trace.words, p.x);
                Put(trace.words, p.y);
                trace.words.push_back(body.blocked | (body.collided << 4) | (body.inTrigger << 5));
                for (Entity other : body.contacts)
                    trace.words.push_back(Id(other));
                trace.contacts += static_cast<int>(body.contacts.size());
            }
        }
        detection.RemoveObserver(&observer);
        direct.received.clear();
        return trace;
    }

    void ExpectSame(const Trace& plain, const Trace& grid) {
        EXPECT_EQ(plain.contacts, grid.contacts);
        EXPECT_EQ(plain.notifications, grid.notifications);
        EXPECT_EQ(plain.messages, grid.messages);
        const size_t n = std::min(plain.words.size(), grid.words.size());
        size_t first = n;
        for (size_t i = 0; i < n && first == n; ++i)
            if (plain.words[i] != grid.words[i])
                first = i;
        EXPECT_EQ(first, n) << "traces part at word " << first;
        EXPECT_EQ(plain.words.size(), grid.words.size());
    }

    bool moveOnContact = false;
};

TEST_F(BroadPhaseTest, GridGivesThePairLoopsResultsInItsOrder) {
    struct Case {
        uint32_t seed;
        int bodies;
        bool moveOnContact;
    };
    for (Case c : {Case{11, 40, false}, Case{12, 150, false}, Case{13, 150, true}, Case{14, 300, true}}) {
        moveOnContact = c.moveOnContact;
        const Trace plain = Run(false, c.seed, c.bodies, 120);
        const Trace grid = Run(true, c.seed, c.bodies, 120);
        // The scene must actually make contacts, notifications and messages.
        EXPECT_GT(plain.contacts, 10 * c.bodies) << c.seed;
        EXPECT_GT(plain.notifications, 50) << c.seed;
        EXPECT_GT(plain.messages, 30) << c.seed;
        ExpectSame(plain, grid);
    }
}

// Bodies exactly touching, a hair apart and a hair inside one another, at
// coordinates where rounding of the box edges matters.
TEST_F(BroadPhaseTest, TouchingBodiesAgreeWithThePairLoop) {
    for (float offset : {0.0f, 1e-3f, -1e-3f}) {
        std::vector<uint32_t> found[2];
        for (int grid = 0; grid < 2; ++grid) {
            world.Clear();
            store.Clear();
            detection.useBroadPhase = grid != 0;
            std::vector<Entity> row;
            base = world.CreateEntity("Marker", 0);
            for (int i = 0; i < 60; ++i)
                row.push_back(Body("Box", {.x = 4000.0f + 32.0f * i - offset * static_cast<float>(i % 2),
                                           .y = 3000.0f + 0.5f * static_cast<float>(i % 3),
                                           .halfWidth = 16, .halfHeight = 16}));
            detection.Update(Frame);
            for (Entity e : row)
                for (Entity other : Rb(e)->contacts)
                    found[grid].push_back(Id(other));
        }
        EXPECT_EQ(found[0], found[1]) << offset;
        EXPECT_EQ(found[0].empty(), offset == 0.0f) << offset;
    }
}

} // namespace
