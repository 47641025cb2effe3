// Path constraints: spacing, position and rotate modes, the ends of open paths,
// closed paths and constant speed, against hand-worked straight paths.

#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/Skeleton.h"

using namespace skel;

namespace {

// The path slot's bone sits at (0, 50) turned 90 degrees, so the path's x axis
// runs up the world's y axis. The straight path has knots at 0 and 300 with
// handles a third of the way along: 300 long, and its parameter is uniform.
// Three chained bones b0..b2 of the given lengths follow it.
std::string Straight(const std::string& version, const std::string& constraint, const char* lengths = "100, 100, 100",
                     const std::string& path = R"("vertexCount": 6, "vertices": [ -100, 0, 0, 0, 100, 0, 200, 0, 300, 0, 400, 0 ],
                        "lengths": [ 300, 400 ])",
                     const std::string& pathBone = R"("x": 0, "y": 50, "rotation": 90)") {
    float len[3];
    std::sscanf(lengths, "%f, %f, %f", &len[0], &len[1], &len[2]);
    const auto f = [](float v) { return std::to_string(v); };
    return test::Header(version) + R"("bones": [ { "name": "root" }, { "name": "pathBone", "parent": "root", )" + pathBone + R"( },
        { "name": "b0", "parent": "root", "length": )" + f(len[0]) + R"( },
        { "name": "b1", "parent": "b0", "x": )" + f(len[0]) + R"(, "length": )" + f(len[1]) + R"( },
        { "name": "b2", "parent": "b1", "x": )" + f(len[1]) + R"(, "length": )" + f(len[2]) + R"( } ],
      "slots": [ { "name": "rail", "bone": "pathBone", "attachment": "rail" } ],
      "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", )" + path + R"( } } } } ],
      "path": [ { "name": "follow", "bones": [ "b0", "b1", "b2" ], "target": "rail")" + constraint + " } ] }";
}

// The same skeleton with its path measured by the setup lengths instead.
std::string SetupLengths(std::string json) {
    json.replace(json.find(R"("type": "path", )"), 16, R"("type": "path", "constantSpeed": false, )");
    return json;
}

// Reads and poses a skeleton; null (with a failure) when it does not load.
std::unique_ptr<Skeleton> Posed(const std::string& json, std::unique_ptr<SkeletonData>& data) {
    std::string error;
    data = test::ReadInline(json, &error);
    EXPECT_TRUE(data) << error;
    if (!data) return nullptr;
    auto s = std::make_unique<Skeleton>(*data);
    s->updateWorldTransform();
    return s;
}

struct Expected {
    float y[3];        // world y of each bone (x stays 0 on the straight path)
    float rotation[3]; // world rotation of each bone
    float scale = 1;   // world scaleX of the first bone
};

struct PathCase {
    const char* name;
    const char* constraint;
    Expected expected;
    const char* lengths = "100, 100, 100";
    bool fourOnly = false;
};

const PathCase kStraight[] = {
    {"chain, percent position", R"(, "position": 0.1, "rotateMode": "chain")", {{80, 180, 280}, {90, 90, 90}}},
    {"tangent", R"(, "position": 0.1)", {{80, 180, 280}, {90, 90, 90}}},
    // Beyond the end the path goes on straight from its last knot.
    {"running off the end", R"(, "position": 0.9, "rotateMode": "chain")", {{320, 420, 520}, {90, 90, 90}}},
    // Before the start it goes back from the first knot.
    {"fixed, before the start", R"(, "positionMode": "fixed", "position": -30, "spacingMode": "fixed", "spacing": 40)",
     {{20, 60, 100}, {90, 90, 90}}},
    // Percent spacing is a share of the path: 0.2 * 300 = 60.
    {"percent spacing", R"(, "position": 0.1, "spacingMode": "percent", "spacing": 0.2)", {{80, 140, 200}, {90, 90, 90}}},
    // In chain mode each bone starts at the tip of the one before and points at the next point.
    {"chain tips", R"(, "position": 0.1, "spacingMode": "percent", "spacing": 0.2, "rotateMode": "chain")",
     {{80, 180, 280}, {90, 90, -90}}},
    // Each gap is the bone length plus 10: scaled to reach the next bone.
    {"chainScale", R"(, "spacing": 10, "rotateMode": "chainScale")", {{50, 160, 270}, {90, 90, 90}, 1.1f}},
    {"offset rotation", R"(, "rotation": 15, "rotateMode": "chainScale", "spacingMode": "percent", "spacing": 0.25)",
     {{50, 125, 200}, {105, 105, 105}, 0.75f}},
    // Gaps in proportion to the bone lengths, all gaps together spacing * path length / points.
    {"proportional", R"(, "spacingMode": "proportional", "spacing": 0.5)", {{50, 100, 200}, {90, 90, 90}}, "50, 100, 150",
     true},
    // A zero-length bone takes the spacing as its gap (4.x).
    {"zero-length bone", R"(, "spacing": 5)", {{50, 55, 160}, {90, 90, 90}}, "0, 100, 100", true},
};

TEST(PathConstraint, StraightPathModes) {
    for (const char* version : {"3.8.99", "4.2.0"})
        for (bool constantSpeed : {true, false})
            for (const PathCase& c : kStraight) {
                if (c.fourOnly && std::string(version) == "3.8.99") continue;
                SCOPED_TRACE(std::string(version) + " " + c.name + (constantSpeed ? " constant speed" : ""));
                const std::string json = Straight(version, c.constraint, c.lengths);
                std::unique_ptr<SkeletonData> data;
                auto s = Posed(constantSpeed ? json : SetupLengths(json), data);
                ASSERT_TRUE(s);
                for (int i = 0; i < 3; ++i) {
                    const Bone& b = *s->bones[size_t(i) + 2];
                    EXPECT_NEAR(b.worldX, 0, 1e-3f) << i;
                    EXPECT_NEAR(b.worldY, c.expected.y[i], 1e-3f) << i;
                    EXPECT_NEAR(b.worldRotationX(), c.expected.rotation[i], 1e-3f) << i;
                }
                EXPECT_NEAR(s->bones[2]->worldScaleX(), c.expected.scale, 1e-4f);
            }
}

// 3.8 gives a zero-length bone no gap at all.
TEST(PathConstraint, ZeroLengthBoneIn38) {
    std::string error;
    auto data = test::ReadInline(Straight("3.8.99", R"(, "spacing": 5)", "0, 100, 100"), &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    s.updateWorldTransform();
    EXPECT_NEAR(s.bones[3]->worldY, 50, 1e-3f);
    EXPECT_NEAR(s.bones[4]->worldY, 155, 1e-3f);
}

// 3.8 stretches fixed positions with a constant-speed path: under a path bone
// scaled by 2 the path is 600 long against its setup 300, so 30 becomes 60.
TEST(PathConstraint, FixedPositionStretchesWithThePathIn38) {
    for (const char* version : {"3.8.99", "4.2.0"}) {
        std::string error;
        auto data = test::ReadInline(Straight(version, R"(, "positionMode": "fixed", "position": 30)", "100, 100, 100",
                                              R"("vertexCount": 6, "vertices": [ -100, 0, 0, 0, 100, 0, 200, 0, 300, 0, 400, 0 ],
                                                 "lengths": [ 300, 400 ])",
                                              R"("y": 50, "rotation": 90, "scaleX": 2)"),
                                     &error);
        ASSERT_TRUE(data) << error;
        Skeleton s(*data);
        s.updateWorldTransform();
        EXPECT_NEAR(s.bones[2]->worldY, std::string(version) == "3.8.99" ? 110 : 80, 1e-3f) << version;
    }
}

// A straight curve whose handles bunch at its start: by parameter the points
// crowd toward the end; at constant speed successive bones are evenly spaced.
TEST(PathConstraint, ConstantSpeedSpacesEvenlyAlongACurve) {
    const std::string curve = R"("vertexCount": 6, "vertices": [ -10, 0, 0, 0, 10, 0, 20, 0, 300, 0, 310, 0 ],
                                 "lengths": [ 300, 310 ])";
    float spread[2];
    for (bool constantSpeed : {true, false}) {
        const std::string json = Straight("4.2.0", R"(, "spacingMode": "percent", "spacing": 0.25)", "100, 100, 100",
                                          curve, R"("x": 0, "y": 0)");
        std::unique_ptr<SkeletonData> data;
        auto s = Posed(constantSpeed ? json : SetupLengths(json), data);
        ASSERT_TRUE(s);
        float lo = 1e9f, hi = 0;
        for (int i = 0; i + 1 < 3; ++i) {
            const Bone &a = *s->bones[size_t(i) + 2], &b = *s->bones[size_t(i) + 3];
            const float d = std::hypot(b.worldX - a.worldX, b.worldY - a.worldY);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        spread[constantSpeed ? 0 : 1] = hi / lo;
    }
    EXPECT_LT(spread[0], 1.01f) << spread[1];
    EXPECT_GT(spread[1], 1.2f);
}

// A closed path wraps: a position past the end lands where its remainder does.
TEST(PathConstraint, ClosedPathsWrap) {
    const std::string loop = R"("closed": true, "vertexCount": 12,
        "vertices": [ -55.23, -100, 0, -100, 55.23, -100, 100, -55.23, 100, 0, 100, 55.23,
                      55.23, 100, 0, 100, -55.23, 100, -100, 55.23, -100, 0, -100, -55.23 ],
        "lengths": [ 157, 314, 471, 628 ])";
    float at[2][2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        auto data = test::ReadInline(Straight("4.2.0", i == 0 ? R"(, "position": 0.3)" : R"(, "position": 1.3)", "10, 10, 10",
                                              loop, R"("x": 0)"),
                                     &error);
        ASSERT_TRUE(data) << error;
        Skeleton s(*data);
        s.updateWorldTransform();
        at[i][0] = s.bones[2]->worldX;
        at[i][1] = s.bones[2]->worldY;
        EXPECT_NEAR(std::hypot(at[i][0], at[i][1]), 100, 0.1f) << "on the loop";
    }
    EXPECT_NEAR(at[0][0], at[1][0], 1e-2f);
    EXPECT_NEAR(at[0][1], at[1][1], 1e-2f);
}

} // namespace
