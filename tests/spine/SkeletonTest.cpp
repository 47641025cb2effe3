/*
 * Loads skeletons from fixtures and inline JSON and checks the numbers at each stage: bone
 * transforms, mesh vertices, animated values, triangle lists and the reader's error texts. Pose
 * tests load the data, build a Skeleton on it, apply an animation where one is needed, and call
 * updateWorldTransform before they read world values. Checks of local values, such as a bone's
 * rotation or a slot's colour, need no world update. Tables of hand-worked cases drive the larger
 * tests, with SCOPED_TRACE naming the case that failed.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/Animation.h"
#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonTriangles.h"

using namespace skel;

namespace {

TEST(Skeleton, BoneChainWorldTransforms) {
    auto l = test::LoadFixture("everything38.json", "everything38.atlas");
    ASSERT_TRUE(l.data) << l.error;
    Skeleton s(*l.data);
    s.updateWorldTransform();
    const Bone& arm = *s.findBone("arm");
    EXPECT_NEAR(arm.worldX, 0, 1e-4f);
    EXPECT_NEAR(arm.worldY, 10, 1e-4f);
    EXPECT_NEAR(arm.worldRotationX(), 90, 1e-3f);
    EXPECT_NEAR(arm.worldScaleX(), 2, 1e-4f);
    const Bone& hand = *s.findBone("hand"); // 10 along an arm scaled by 2
    EXPECT_NEAR(hand.worldX, 0, 1e-4f);
    // The arm starts at y 10 and points up, so the hand lands at 10 + 10 * 2 = 30.
    EXPECT_NEAR(hand.worldY, 30, 1e-4f);

    // Placing and mirroring the root moves and mirrors everything below it.
    s.x = 100;
    s.y = 136;
    s.scaleX = -1;
    s.updateWorldTransform();
    // The hand was at (0, 30), on the mirror axis, so the flip leaves its x alone: 100 - 0 = 100
    // and 136 + 30 = 166. The reference taken earlier sees the new values because the bone is
    // updated in place.
    EXPECT_NEAR(hand.worldX, 100, 1e-4f);
    EXPECT_NEAR(hand.worldY, 166, 1e-4f);
    float wx, wy;
    hand.localToWorld(1, 0, wx, wy);
    float lx, ly;
    // The round trip runs while the root is mirrored, so the inverse has to cope with a negative
    // determinant as well.
    hand.worldToLocal(wx, wy, lx, ly);
    EXPECT_NEAR(lx, 1, 1e-4f);
    EXPECT_NEAR(ly, 0, 1e-4f);
}

// A parent turned by 40 degrees and scaled by 2; the child turns 15 degrees more.
struct InheritCase {
    // Pasted into the child's "transform" field.
    const char* mode;
    float rotation, scale; // expected world rotation and scale of the child
};

// An inherited rotation gives 40 + 15 = 55 and a dropped one leaves the child's own 15; an
// inherited scale gives 2 and a dropped one 1. The parent is not mirrored, so noScale and
// noScaleOrReflection agree here, and this table cannot tell them apart.
const InheritCase kInherit[] = {
    {"normal", 55, 2},
    {"onlyTranslation", 15, 1},
    {"noRotationOrReflection", 15, 2},
    {"noScale", 55, 1},
    {"noScaleOrReflection", 55, 1},
};

TEST(Skeleton, InheritModes) {
    for (const InheritCase& c : kInherit) {
        SCOPED_TRACE(c.mode);
        const std::string json = std::string(R"({"bones":[{"name":"root"},
            {"name":"p","parent":"root","x":10,"rotation":40,"scaleX":2,"scaleY":2},
            {"name":"c","parent":"p","x":5,"rotation":15,"transform":")") + c.mode + R"("}]})";
        std::string error;
        auto data = test::ReadInline(json, &error);
        ASSERT_TRUE(data) << error;
        Skeleton s(*data);
        s.updateWorldTransform();
        const Bone& child = *s.findBone("c");
        EXPECT_NEAR(child.worldRotationX(), c.rotation, 1e-3f);
        EXPECT_NEAR(child.worldScaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(child.worldScaleY(), c.scale, 1e-4f);
        const float rad = 40 * 3.14159265f / 180;
        // The mode changes the child's axes but not its origin, so one position serves all cases.
        // The offset of 5 doubles to 10 and turns by 40 degrees, giving about (17.66, 6.43) with
        // the parent's x of 10 added.
        EXPECT_NEAR(child.worldX, 10 + 10 * std::cos(rad), 1e-3f);
        EXPECT_NEAR(child.worldY, 10 * std::sin(rad), 1e-3f);
        // The local rotation that reproduces the current world rotation is the current one.
        EXPECT_NEAR(child.worldToLocalRotation(child.worldRotationX()), child.rotation, 1e-3f);
    }
}

TEST(Skeleton, WeightedMeshWorldVertices) {
    auto l = test::LoadFixture("everything38.json", "everything38.atlas");
    ASSERT_TRUE(l.data) << l.error;
    Skeleton s(*l.data);
    s.updateWorldTransform();
    const Slot& slot = *s.findSlot("cape");
    const auto& mesh = static_cast<const MeshAttachment&>(*slot.attachment());
    ASSERT_TRUE(mesh.isWeighted());
    // Eight floats are four x, y vertices. This must be an ASSERT, since a longer mesh would not
    // match the fixed buffer below.
    ASSERT_EQ(mesh.worldVerticesLength, 8);
    float world[8];
    mesh.computeWorldVertices(slot, 0, 8, world, 0, 2);
    // Vertex 1 is half root (10, 10), half arm bind (5, -10) -> (10, 20).
    const float expected[8] = {-10, 10, 10, 15, 10, -10, -10, 10};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(world[i], expected[i], 1e-4f) << i;
    // A partial range lands at the start of the output.
    mesh.computeWorldVertices(slot, 4, 4, world, 0, 2);
    // The range starts at float 4, which is vertex 2, so world[0] matches expected[4] and world[3]
    // matches expected[7].
    EXPECT_NEAR(world[0], 10, 1e-4f);
    EXPECT_NEAR(world[3], 10, 1e-4f);
}

// The "curve" animation sampled in both dialects: a Bézier ease (0.25, 0, 0.75, 1)
// on rotate, a stepped then linear translate, split scale, shear with a late first key.
struct Sample {
    // The values are not all of one kind: x and y are offsets from the hip's setup position, while
    // rotation, scale and shear are the full local values, which is why the rotate column adds 90.
    float time, rotate, x, y, scaleX, scaleY, shearX, shearY;
};

// The ease covers 100 degrees in a second, and by symmetry is exactly halfway at 0.5. The
// translate holds 0 until its stepped key ends, then runs from (10, 20) at 20 and -40 units a
// second, so 0.3 s later it is at (16, 8). Scale follows 1 + t and 1 + 2t. The first two rows come
// before the first shear key.
const Sample kCurve[] = {
    {0.10f, 90 + 3.979f, 0, 0, 1.1f, 1.2f, 10, -5},
    {0.25f, 90 + 18.236f, 0, 0, 1.25f, 1.5f, 10, -5},
    {0.50f, 90 + 50.0f, 10, 20, 1.5f, 2, 20, -5},
    {0.80f, 90 + 87.196f, 16, 8, 1.8f, 2.6f, 13.676f, 7.648f},
};

TEST(Animation, CurvesSampledAtKnownTimesInBothDialects) {
    for (const char* file : {"everything38.json", "everything42.json"}) {
        SCOPED_TRACE(file);
        // Both files use the same atlas here, so only the JSON differs between the two passes.
        auto l = test::LoadFixture(file, "everything4.atlas");
        ASSERT_TRUE(l.data) << l.error;
        Skeleton s(*l.data);
        const Animation* a = l.data->findAnimation("curve");
        ASSERT_TRUE(a);
        EXPECT_FLOAT_EQ(a->duration, 1);
        for (const Sample& c : kCurve) {
            SCOPED_TRACE(c.time);
            // Clears what the previous sample left behind, so each time is checked on its own.
            s.setToSetupPose();
            a->apply(s, -1, c.time, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            // Bézier channels get a tolerance of 0.3, while the linear and stepped ones are held
            // to 1e-3.
            EXPECT_NEAR(s.findBone("arm")->rotation, c.rotate, 0.3f);
            const Bone& hip = *s.findBone("hip");
            EXPECT_NEAR(hip.x, c.x, 1e-3f);
            EXPECT_NEAR(hip.y, 10 + c.y, 1e-3f);
            const Bone& hand = *s.findBone("hand");
            EXPECT_NEAR(hand.scaleX, c.scaleX, 1e-3f);
            EXPECT_NEAR(hand.scaleY, c.scaleY, 1e-3f);
            EXPECT_NEAR(hand.shearX, c.shearX, 0.3f); // Bézier in both channels
            EXPECT_NEAR(hand.shearY, c.shearY, 0.3f);
        }
    }
}

// Everything else the fixtures key, posed at the same times, must match across dialects.
TEST(Animation, BothDialectsPoseAlike) {
    auto a = test::LoadFixture("everything38.json", "everything38.atlas");
    auto b = test::LoadFixture("everything42.json", "everything4.atlas");
    ASSERT_TRUE(a.data) << a.error;
    ASSERT_TRUE(b.data) << b.error;
    Skeleton sa(*a.data), sb(*b.data);
    for (const char* anim : {"curve", "all"}) {
        // 1.2 lies past the end of "curve", which lasts 1 s, with looping off, but still inside
        // "all".
        for (float t : {0.0f, 0.3f, 0.55f, 0.9f, 1.2f}) {
            SCOPED_TRACE(std::string(anim) + " " + std::to_string(t));
            for (Skeleton* s : {&sa, &sb}) {
                s->setToSetupPose();
                s->data.findAnimation(anim)->apply(*s, -1, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
                s->updateWorldTransform();
            }
            // Bones are paired by index, so both fixtures must list the same bones in the same
            // order. The slots below are paired the same way.
            for (size_t i = 0; i < sa.bones.size(); ++i) {
                EXPECT_NEAR(sa.bones[i]->a, sb.bones[i]->a, 1e-3f);
                EXPECT_NEAR(sa.bones[i]->d, sb.bones[i]->d, 1e-3f);
                EXPECT_NEAR(sa.bones[i]->worldX, sb.bones[i]->worldX, 1e-3f);
                EXPECT_NEAR(sa.bones[i]->worldY, sb.bones[i]->worldY, 1e-3f);
            }
            for (size_t i = 0; i < sa.slots.size(); ++i) {
                const Slot &x = *sa.slots[i], &y = *sb.slots[i];
                EXPECT_NEAR(x.color.r, y.color.r, 1e-4f);
                EXPECT_NEAR(x.color.g, y.color.g, 1e-4f);
                EXPECT_NEAR(x.color.a, y.color.a, 1e-4f);
                EXPECT_NEAR(x.darkColor.b, y.darkColor.b, 1e-4f);
                // A slot may have its attachment keyed off, so null is compared as an empty name
                // instead of being dereferenced.
                EXPECT_EQ(x.attachment() ? x.attachment()->name : "", y.attachment() ? y.attachment()->name : "");
                // The two skeletons own different Slot objects, so the order is compared by setup
                // index and not by pointer.
                EXPECT_EQ(sa.drawOrder[i]->data.index, sb.drawOrder[i]->data.index);
            }
        }
    }
}

TEST(Animation, SlotTimelinesDrawOrderAndEvents) {
    auto l = test::LoadFixture("everything38.json", "everything38.atlas");
    ASSERT_TRUE(l.data) << l.error;
    Skeleton s(*l.data);
    const Animation& all = *l.data->findAnimation("all");
    EXPECT_FLOAT_EQ(all.duration, 1.5f); // the skipped ik timeline still counts

    std::vector<const Event*> fired;
    all.apply(s, -1, 0.55f, false, &fired, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_EQ(s.findSlot("quad")->attachment(), nullptr);                // keyed off at 0.5
    EXPECT_EQ(s.findSlot("cape")->attachment()->name, "capeLinked");     // linked mesh
    // A linear fade from 1 over one second gives 1 - 0.55 = 0.45. The body's light red falls the
    // same way while its dark red rises to 0.55.
    EXPECT_NEAR(s.findSlot("quad")->color.a, 0.45f, 1e-3f);
    EXPECT_NEAR(s.findSlot("body")->color.r, 0.45f, 1e-3f);              // two-colour light
    EXPECT_NEAR(s.findSlot("body")->darkColor.r, 0.55f, 1e-3f);          // and dark
    // Body is first in the setup order. Moving it up by 2 puts it at index 2, and the slots it
    // passed each drop by one, which brings quad to the front.
    EXPECT_EQ(s.drawOrder[2]->data.name, "body");                        // moved up by 2
    EXPECT_EQ(s.drawOrder[0]->data.name, "quad");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->data->name, "step");
    EXPECT_EQ(fired[0]->intValue, 1);
    EXPECT_FLOAT_EQ(fired[0]->floatValue, 0.5f);
    EXPECT_EQ(fired[0]->stringValue, "left");

    fired.clear();
    // This window starts where the last one ended, so the "step" event already reported must not
    // fire again. Clearing the list first makes the count cover this window alone.
    all.apply(s, 0.55f, 0.8f, false, &fired, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0]->intValue, 7);
    EXPECT_EQ(fired[0]->stringValue, "right");
    EXPECT_FLOAT_EQ(fired[1]->volume, 0.5f);
    EXPECT_EQ(s.drawOrder[0]->data.name, "body"); // the key without offsets restores the setup order

    const auto& linked = static_cast<const MeshAttachment&>(*s.findSlot("cape")->attachment());
    // Six indices are two triangles. A linked mesh takes its geometry from its source mesh, so it
    // must come out with triangles and weights although it is a separate attachment.
    EXPECT_EQ(linked.triangles.size(), 6u);
    EXPECT_TRUE(linked.isWeighted());
}

TEST(Skeleton, TrianglesPerAttachmentKind) {
    auto l = test::LoadFixture("everything38.json", "everything38.atlas");
    ASSERT_TRUE(l.data) << l.error;
    Skeleton s(*l.data);
    s.updateWorldTransform();

    // Region on "body": 4 corners, emitted as (0,2,3) and (0,1,2).
    const Slot& body = *s.findSlot("body");
    const auto& region = static_cast<const RegionAttachment&>(*body.attachment());
    float corners[8];
    region.computeWorldVertices(body.bone, corners, 0, 2);
    const float expected[8] = {-16, -22, -16, 42, 16, 42, 16, -22}; // 32 x 64 around hip (0, 10)
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], 1e-4f) << i;

    // One slot at a time: what each kind of attachment adds.
    struct KindCase {
        const char* slot;
        size_t vertices;
    };
    // Six vertices are two triangles and twelve are four. Attachments that only clip, bound, guide
    // or mark a point add nothing, and the gear adds nothing until its skin is set. The counts sum
    // to 6 + 6 + 6 + 12 = 30, the total checked below for the full draw order.
    const KindCase kinds[] = {{"body", 6}, {"quad", 6}, {"cape", 6}, {"flat", 12}, {"gear", 0},
                              {"hitbox", 0}, {"clip", 0}, {"rail", 0}, {"muzzle", 0}};
    SkeletonTriangles tris;
    std::vector<TriangleVertex> out(64);
    // A copy, because the loop replaces the draw order with a single slot to isolate what that
    // slot adds.
    const auto order = s.drawOrder;
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.slot);
        s.drawOrder = {s.findSlot(k.slot)};
        EXPECT_EQ(tris.build(s, out.data(), out.size()), k.vertices);
    }
    s.drawOrder = {&const_cast<Slot&>(body)};
    tris.build(s, out.data(), out.size());
    // Each entry is a corner number. Doubled, it indexes the x of that corner in `expected` and
    // its u in the region's uvs.
    const int quadOrder[6] = {0, 2, 3, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(out[size_t(i)].x, expected[quadOrder[i] * 2], 1e-4f);
        EXPECT_NEAR(out[size_t(i)].u, region.uvs[quadOrder[i] * 2], 1e-6f);
    }
    EXPECT_NEAR(out[0].a, 1, 1e-6f);

    s.drawOrder = order;
    EXPECT_EQ(tris.build(s, out.data(), out.size()), 30u);
    // The skin switches on its skin-required bone and shows the gear.
    ASSERT_TRUE(s.setSkin("gloved"));
    // Run after setSkin so that the slots look up their setup attachments with the new skin in
    // place. The gear's six vertices then take the total from 30 to 36.
    s.setSlotsToSetupPose();
    EXPECT_TRUE(s.findBone("gear")->active);
    EXPECT_EQ(tris.build(s, out.data(), out.size()), 36u);
    // Too small an output: whole attachments are left out, never half a triangle list.
    EXPECT_EQ(tris.build(s, out.data(), 20), 18u);
    EXPECT_TRUE(tris.overflowed());
}

// Files that are not valid skeletons: an error text, never a crash.
struct BadCase {
    const char* json;
    const char* error; // a piece of the expected text
};

// The rows follow the reader through the file: JSON syntax, overall shape, bones, slots, skins,
// then animations. A weighted mesh vertex is a bone count followed by index, x, y and weight for
// each bone. So the first mesh row names bone 9 where only bone 0 exists, and the "end early" row
// stops three numbers into its second vertex. The draw order row moves the only slot by 5, past
// the end of the list.
const BadCase kBad[] = {
    {"", "invalid JSON"},
    {"\x01\x02garbage", "invalid JSON"},
    {"[1,2,3]", "not a skeleton"},
    {"{}", "bones"},
    {R"({"bones":5})", "bones"},
    {R"({"bones":[{"name":"root"},{"name":"a","parent":"nope"}]})", "parent bone not found: nope"},
    {R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"x"}]})", "bone not found: x"},
    {R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":
        {"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"vertices":[1,9,0,0,1, 1,0,0,0,1, 1,0,0,0,1],"triangles":[0,1,2]}}}}]})",
     "bone index out of range"},
    {R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":
        {"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"vertices":[0,0,1,0,1,1],"triangles":[0,1,7]}}}}]})",
     "triangle index out of range"},
    {R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":
        {"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"vertices":[1,0,0,0,1, 1,0,0],"triangles":[0,1,2]}}}}]})",
     "end early"},
    {R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0.5}]}}}}})",
     "out of time order"},
    {R"({"bones":[{"name":"root"}],"animations":{"a":{"events":[{"name":"boom"}]}}})", "event not found: boom"},
    {R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
        "animations":{"a":{"drawOrder":[{"offsets":[{"slot":"s","offset":5}]}]}}})", "out of range"},
    {R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"ghost":{}}}}})", "bone not found: ghost"},
};

TEST(SkeletonJson, BadFilesGiveErrorText) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(test::ReadInline(c.json, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // rfind with position 0 can only match at the start, so this checks that the text begins
        // with the file name.
        EXPECT_EQ(error.rfind("inline.json: ", 0), 0u) << error;
    }
    SkeletonJson reader(nullptr);
    EXPECT_FALSE(reader.readSkeletonDataFile("no/such/skeleton.json"));
    EXPECT_NE(reader.error().find("no/such/skeleton.json"), std::string::npos);
}

TEST(SkeletonJson, DeepNestingNeitherCrashesNorHangs) {
    // A parser that recursed once for each bracket could exhaust the stack at this depth.
    const std::string deep(200000, '[');
    std::string error;
    EXPECT_FALSE(test::ReadInline(deep, &error));
    EXPECT_NE(error.find("invalid JSON"), std::string::npos);
    // Nested but valid, inside a section we skip.
    const std::string nested = R"({"bones":[{"name":"root"}],"animations":{"a":{"ik":)" + std::string(50000, '[') +
                               std::string(50000, ']') + "}}}";
    auto data = test::ReadInline(nested, &error);
    ASSERT_TRUE(data) << error;
    // The skipped section holds no key times, so it adds nothing to the duration.
    EXPECT_EQ(data->findAnimation("a")->duration, 0);
}

TEST(SkeletonJson, EveryTruncationOfARealFileFailsCleanly) {
    for (const char* file : {"everything38.json", "everything42.json"}) {
        std::string text;
        ASSERT_TRUE(ReadFileText(test::FixturePath(file), text));
        std::string atlasError;
        auto atlas = Atlas::Load(test::FixturePath("everything4.atlas"), atlasError);
        SkeletonJson reader(atlas.get());
        size_t failures = 0;
        // The last prefix is still at least three characters short. A cut that lost only trailing
        // whitespace would leave a valid file and load.
        for (size_t n = 0; n + 2 < text.size(); n += 3) {
            auto data = reader.readSkeletonData(std::string_view(text).substr(0, n), file);
            // Adds 1 only when the reader returned null and also left an error text.
            failures += data == nullptr && !reader.error().empty();
        }
        // The number of prefixes tried, (size - 2) / 3 rounded up. For a size of 10 the loop runs
        // at 0, 3 and 6, and 10 / 3 gives 3.
        EXPECT_EQ(failures, (text.size() - 2 + 2) / 3) << file;
    }
}

TEST(SkeletonJson, MissingRegionNamesTheAttachment) {
    std::string error;
    auto atlas = Atlas::Parse("p.png\nsize: 8,8\nother\n bounds: 0,0,1,1\n", "p.atlas", error);
    SkeletonJson reader(atlas.get());
    // The attachment has no path of its own, so its name "hat" is the region looked up, and the
    // atlas holds only "other".
    EXPECT_FALSE(reader.readSkeletonData(
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"hat":{}}}}]})",
        "hat.json"));
    EXPECT_NE(reader.error().find("region not found in atlas: hat"), std::string::npos) << reader.error();
}

TEST(SkeletonJson, LoaderScaleAndOldObjectSkins) {
    // 3.7-style skins (an object keyed by skin name) and a loader scale of 0.5.
    SkeletonJson reader(nullptr);
    // Must be set before reading, because lengths are scaled as they are read: x 10 becomes 5 and
    // width 20 becomes 10. The reader has no atlas, and the region attachment still loads.
    reader.scale = 0.5f;
    auto data = reader.readSkeletonData(
        R"({"skeleton":{"spine":"3.7.94"},"bones":[{"name":"root","x":10,"y":-4}],"slots":[{"name":"s","bone":"root","attachment":"r"}],
            "skins":{"default":{"s":{"r":{"width":20,"height":10}}}},
            "animations":{"a":{"bones":{"root":{"translate":[{"time":0,"x":0,"curve":[0,0,1,1]},{"time":1,"x":8}]}}}}})",
        "old.json");
    ASSERT_TRUE(data) << reader.error();
    EXPECT_FLOAT_EQ(data->bones[0].x, 5);
    Skeleton s(*data);
    const auto& r = static_cast<const RegionAttachment&>(*s.findSlot("s")->attachment());
    EXPECT_FLOAT_EQ(r.width, 10);
    data->findAnimation("a")->apply(s, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    // Control points (0, 0) and (1, 1) make the curve a straight line. The key of 8 is scaled to
    // 4, so halfway through it adds 2 to the setup x of 5.
    EXPECT_NEAR(s.bones[0]->x, 5 + 2, 0.05f);
}

} // namespace
