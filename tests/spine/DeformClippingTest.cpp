// Deform keys on unweighted, weighted and linked meshes; clipping attachments
// cutting what later slots draw.

#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/MeshAttachment.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonClipping.h"
#include "platform/spine/SkeletonTriangles.h"

using namespace skel;

namespace {

// The triangle (0,0) (100,0) (0,100) on bone "b" (unweighted), or half on
// "b" and half on "c" (weighted, both at the origin); keys move vertex 1 by
// 10 at 0 s and by 20 at 1 s. Linked mesh "copy" shares its parent's keys or not.
std::string Triangle(const std::string& version, bool weighted, const char* linkedFlag = "true") {
    const bool v41 = version >= "4.1";
    const std::string vertices = weighted
        ? R"([ 2, 1, 0, 0, 0.5, 2, 0, 0, 0.5,  2, 1, 100, 0, 0.5, 2, 100, 0, 0.5,  2, 1, 0, 100, 0.5, 2, 0, 100, 0.5 ])"
        : R"([ 0, 0, 100, 0, 0, 100 ])";
    // Weighted: the offsets of vertex 1's first influence (floats 4 and 5 of 12).
    const std::string offset = weighted ? "4" : "2";
    const std::string keys = R"([ { "time": 0, "offset": )" + offset + R"(, "vertices": [ 10, 0 ] },
                                  { "time": 1, "offset": )" + offset + R"(, "vertices": [ 20, 0 ] } ])";
    const std::string deform = v41 ? R"("attachments": { "default": { "s": { "tri": { "deform": )" + keys + " } } } }"
                                   : R"("deform": { "default": { "s": { "tri": )" + keys + " } } }";
    return test::Header(version) + R"("bones": [ { "name": "root" }, { "name": "b", "parent": "root" }, { "name": "c", "parent": "root" } ],
      "slots": [ { "name": "s", "bone": "b", "attachment": "tri" } ],
      "skins": [ { "name": "default", "attachments": { "s": {
        "tri": { "type": "mesh", "uvs": [ 0, 1, 1, 1, 0, 0 ], "triangles": [ 0, 1, 2 ], "vertices": )" + vertices + R"( },
        "copy": { "type": "linkedmesh", "parent": "tri", ")" + (v41 ? "timelines" : "deform") + R"(": )" + linkedFlag + R"( } } } } ],
      "animations": { "bend": { )" + deform + R"( }, "still": { "bones": { "b": { "rotate": [ { "time": 0 } ] } } } } })";
}

// World position of a vertex of the slot's current attachment.
void vertexAt(const Slot& slot, int vertex, float& x, float& y) {
    const auto& mesh = static_cast<const VertexAttachment&>(*slot.attachment());
    float world[2];
    mesh.computeWorldVertices(slot, vertex * 2, 2, world, 0, 2);
    x = world[0];
    y = world[1];
}

TEST(Deform, KeysMoveVerticesPerInfluence) {
    for (const char* version : {"3.8.99", "4.0.64", "4.2.0"})
        for (bool weighted : {false, true}) {
            SCOPED_TRACE(std::string(version) + (weighted ? " weighted" : " unweighted"));
            std::string error;
            auto data = test::ReadInline(Triangle(version, weighted), &error);
            ASSERT_TRUE(data) << error;
            Skeleton s(*data);
            s.updateWorldTransform();
            data->findAnimation("bend")->apply(s, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            const Slot& slot = *s.findSlot("s");
            // Weighted, only the first of two half influences moves: by half as much.
            const float expected = weighted ? 100 + 15 * 0.5f : 115;
            float x, y;
            vertexAt(slot, 1, x, y);
            EXPECT_NEAR(x, expected, 1e-3f);
            EXPECT_NEAR(y, 0, 1e-3f);
            vertexAt(slot, 2, x, y);
            EXPECT_NEAR(x, 0, 1e-3f);
            EXPECT_NEAR(y, 100, 1e-3f);
        }
}

// Mixing from an animation that deforms to one that does not: halfway through
// the fade the vertex is halfway back to its setup position.
TEST(Deform, FadesBackToSetupWhenMixedOut) {
    std::string error;
    auto data = test::ReadInline(Triangle("4.2.0", false), &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    AnimationStateData sd(*data);
    sd.setMix("bend", "still", 0.3f);
    AnimationState state(sd);
    state.setAnimation(0, "bend", false);
    state.update(1);
    state.apply(s); // vertex 1 at 120
    state.setAnimation(0, "still", false);
    state.update(0.15f);
    state.apply(s);
    float x, y;
    vertexAt(*s.findSlot("s"), 1, x, y);
    EXPECT_NEAR(x, 110, 1e-3f);
}

TEST(Deform, LinkedMeshFollowsItsParentsKeysWhenAsked) {
    for (const char* version : {"3.8.99", "4.2.0"})
        for (const char* flag : {"true", "false"}) {
            SCOPED_TRACE(std::string(version) + " " + flag);
            std::string error;
            auto data = test::ReadInline(Triangle(version, false, flag), &error);
            ASSERT_TRUE(data) << error;
            Skeleton s(*data);
            s.updateWorldTransform();
            ASSERT_TRUE(s.setAttachment("s", "copy"));
            data->findAnimation("bend")->apply(s, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            float x, y;
            vertexAt(*s.findSlot("s"), 1, x, y);
            EXPECT_NEAR(x, std::string(flag) == "true" ? 115 : 100, 1e-3f);
        }
}

// 4.x keeps the deform when a slot switches between a mesh and a linked mesh
// driven by the same keys; 3.8 drops it on every change.
TEST(Deform, SwitchingToALinkedMeshKeepsTheDeformFromFourOn) {
    for (const char* version : {"3.8.99", "4.2.0"}) {
        std::string error;
        auto data = test::ReadInline(Triangle(version, false), &error);
        ASSERT_TRUE(data) << error;
        Skeleton s(*data);
        data->findAnimation("bend")->apply(s, -1, 0.5f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        ASSERT_TRUE(s.setAttachment("s", "copy"));
        EXPECT_EQ(s.findSlot("s")->deform.empty(), std::string(version) == "3.8.99") << version;
    }
}

// ---- clipping ---------------------------------------------------------------------

// Covered area of a triangle list (clipped output repeats points and has slivers).
float Area(const std::vector<TriangleVertex>& v, size_t from, size_t to) {
    float area = 0;
    for (size_t i = from; i + 2 < to; i += 3)
        area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
    return area;
}

// Slots: the clip, then three 100 x 100 regions centred at (50, 50); `end` and the polygon per case.
std::string Clipped(const std::string& end, const std::string& polygon, const std::string& animations = "{}") {
    return test::Header("4.2.0") + R"("bones": [ { "name": "root" } ],
      "slots": [ { "name": "clip", "bone": "root", "attachment": "clip" },
                 { "name": "one", "bone": "root", "attachment": "box" }, { "name": "two", "bone": "root", "attachment": "box" },
                 { "name": "three", "bone": "root", "attachment": "box" } ],
      "skins": [ { "name": "default", "attachments": {
        "clip": { "clip": { "type": "clipping", )" + end + polygon + R"( } },
        "one": { "box": { "x": 50, "y": 50, "width": 100, "height": 100 } },
        "two": { "box": { "x": 50, "y": 50, "width": 100, "height": 100 } },
        "three": { "box": { "x": 50, "y": 50, "width": 100, "height": 100 } } } } ],
      "animations": )" + animations + "}";
}

const char* kLShape = R"("vertexCount": 6, "vertices": [ 0, 0, 100, 0, 100, 50, 50, 50, 50, 100, 0, 100 ])";

struct Drawn {
    std::vector<TriangleVertex> vertices = std::vector<TriangleVertex>(512);
    std::vector<size_t> ends; // after each drawn slot
};

Drawn Draw(Skeleton& s) {
    Drawn d;
    SkeletonTriangles tris;
    const auto order = s.drawOrder;
    // Slot by slot, so each slot's share is known.
    size_t total = 0;
    for (size_t i = 1; i <= order.size(); ++i) {
        s.drawOrder.assign(order.begin(), order.begin() + std::ptrdiff_t(i));
        total = tris.build(s, d.vertices.data(), d.vertices.size());
        d.ends.push_back(total);
    }
    s.drawOrder = order;
    d.vertices.resize(total);
    return d;
}

TEST(Clipping, TheClipCutsUpToItsEndSlot) {
    std::string error;
    auto data = test::ReadInline(Clipped(R"("end": "one", )", kLShape), &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    s.updateWorldTransform();
    Drawn d = Draw(s);
    EXPECT_EQ(d.ends[0], 0u) << "the clip slot draws nothing";
    EXPECT_NEAR(Area(d.vertices, 0, d.ends[1]), 7500, 0.01f);
    EXPECT_EQ(d.ends[2] - d.ends[1], 6u) << "after its end slot nothing is clipped";
    for (size_t i = 0; i < d.ends[1]; ++i) { // UVs follow the cut: u = x / 100, v = 1 - y / 100
        EXPECT_NEAR(d.vertices[i].u, d.vertices[i].x / 100, 1e-4f);
        EXPECT_NEAR(d.vertices[i].v, 1 - d.vertices[i].y / 100, 1e-4f);
        EXPECT_FALSE(d.vertices[i].x > 50.001f && d.vertices[i].y > 50.001f) << "inside the cut-out corner";
    }
}

TEST(Clipping, EndingAtItsOwnSlotClipsEverythingAfter) {
    std::string error;
    auto data = test::ReadInline(Clipped(R"("end": "clip", )", kLShape), &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    s.updateWorldTransform();
    Drawn d = Draw(s);
    EXPECT_NEAR(Area(d.vertices, 0, d.ends[1]), 7500, 0.01f);
    EXPECT_NEAR(Area(d.vertices, d.ends[1], d.ends[2]), 7500, 0.01f);
}

// A star whose first vertex is a reflex one: the triangulation must start its ears elsewhere.
TEST(Clipping, ConcaveStarCoversItsOwnArea) {
    std::string vertices;
    float polyArea = 0, px = 0, py = 0, fx = 0, fy = 0;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 20.0f : 45.0f, a = float(i) * 3.14159265f / 5;
        const float x = 50 + r * std::cos(a), y = 50 + r * std::sin(a);
        vertices += (i ? ", " : "") + std::to_string(x) + ", " + std::to_string(y);
        if (i) polyArea += px * y - x * py;
        else fx = x, fy = y;
        px = x, py = y;
    }
    polyArea = std::fabs(polyArea + px * fy - fx * py) / 2;
    std::string error;
    auto data = test::ReadInline(Clipped("", R"("vertexCount": 10, "vertices": [ )" + vertices + " ]"), &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    s.updateWorldTransform();
    Drawn d = Draw(s);
    EXPECT_NEAR(Area(d.vertices, 0, d.ends[1]), polyArea, 0.05f);
    EXPECT_NEAR(Area(d.vertices, d.ends[1], d.ends[2]), polyArea, 0.05f) << "no end: to the end of the draw order";
}

// The L-shape is cut into two convex quads, each clockwise and closed.
TEST(Clipping, LShapeDecomposesIntoTwoConvexQuads) {
    std::vector<float> l = {0, 0, 0, 100, 50, 100, 50, 50, 100, 50, 100, 0}; // clockwise already
    std::vector<int> triangles;
    SkeletonClipping::triangulate(l, triangles);
    EXPECT_EQ(triangles.size(), 12u);
    std::vector<std::vector<float>> pieces;
    SkeletonClipping::decompose(l, triangles, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    const auto has = [](const std::vector<float>& p, float x, float y) {
        for (size_t i = 0; i + 1 < p.size(); i += 2)
            if (p[i] == x && p[i + 1] == y) return true;
        return false;
    };
    const float quads[2][8] = {{0, 0, 0, 100, 50, 100, 50, 50}, {0, 0, 50, 50, 100, 50, 100, 0}};
    for (const auto& q : quads) {
        bool found = false;
        for (const auto& p : pieces) {
            bool all = p.size() == 8;
            for (int k = 0; k < 8 && all; k += 2) all = has(p, q[k], q[k + 1]);
            found |= all;
        }
        EXPECT_TRUE(found) << q[0] << "," << q[1] << " " << q[2] << "," << q[3] << " " << q[4] << "," << q[5];
    }
}

// A draw-order key moving the clip slot below everything clips all three regions; a
// clip met while another is active is ignored.
TEST(Clipping, DrawOrderKeysMoveTheClip) {
    std::string error;
    auto data = test::ReadInline(
        Clipped(R"("end": "two", )", kLShape, R"({ "late": { "drawOrder": [ { "offsets": [ { "slot": "clip", "offset": 2 } ] } ] } })"),
        &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    s.updateWorldTransform();
    data->findAnimation("late")->apply(s, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    ASSERT_EQ(s.drawOrder[2]->data.name, "clip");
    Drawn d = Draw(s);
    // one, two drawn whole; then the clip, which runs to the end as "two" is already behind it.
    EXPECT_EQ(d.ends[1], 12u);
    EXPECT_NEAR(Area(d.vertices, d.ends[2], d.ends[3]), 7500, 0.01f);
}

} // namespace
