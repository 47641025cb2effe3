/*
 * Checks how a camera turns world positions into device coordinates, how shaking moves and rotates
 * that view, and when the matrix is recomputed. Cameras come from a CameraList, and Map asks for
 * the view matrix again for each point.
 */
#include "core/CameraList.h"
#include <gtest/gtest.h>

namespace {

Vec2 Map(Camera& c, float x, float y) {
    Vec4 p = c.GetViewMatrix().Transform({x, y, 0, 1});
    return {p.x, p.y};
}

struct ViewCase {
    Vec3 position;
    float zoom;
    Vec2 world;
    Vec2 ndc;
};

class CameraViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(CameraViewTest, MapsWorldToDeviceCoordinates) {
    const ViewCase& c = GetParam();
    CameraList list;
    list.AddCamera(c.position, c.zoom, 0);
    Vec2 got = Map(*list.View(), c.world.x, c.world.y);
    EXPECT_NEAR(got.x, c.ndc.x, 1e-5);
    EXPECT_NEAR(got.y, c.ndc.y, 1e-5);
}

// At zoom 1 the view reaches 960 by 540 units either side of its centre; zoom 2 halves that, so
// the last case gives (580 - 100) * 2 / 960 = 1.
INSTANTIATE_TEST_SUITE_P(
    Points, CameraViewTest,
    ::testing::Values(ViewCase{{960, 540, 0}, 1, {960, 540}, {0, 0}},
                      ViewCase{{960, 540, 0}, 1, {1920, 1080}, {1, 1}},
                      ViewCase{{960, 540, 0}, 1, {0, 0}, {-1, -1}},
                      ViewCase{{100, 50, 0}, 2, {580, 50}, {1, 0}}));

TEST(CameraShakeTest, RotationCountsOnlyWhileShakingAndTheShakenCentreStaysInTheMiddle) {
    CameraList list;
    list.AddCamera({0, 0, 0}, 1, 30);
    Camera& view = *list.View();
    EXPECT_NEAR(Map(view, 960, 0).x, 1.0f, 1e-5);
    EXPECT_NEAR(Map(view, 960, 0).y, 0.0f, 1e-5);

    view.shaking = true;
    view.shakeOffset = {40, -20, 0};
    view.dirty = true;
    Vec2 centre = Map(view, 40, -20);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    EXPECT_GT(std::abs(Map(view, 1000, -20).y), 0.1f); // rotated
}

TEST(CameraShakeTest, MatrixIsRebuiltOnlyWhenDirty) {
    CameraList list;
    list.AddCamera({0, 0, 0}, 1, 0);
    Camera& view = *list.View();
    // Builds the matrix for position 0, so the write below can be seen to have no effect; once
    // dirty is set, x becomes (0 - 960) / 960 = -1.
    view.GetViewMatrix();
    view.position = {960, 0, 0}; // written without setting dirty
    EXPECT_NEAR(Map(view, 0, 0).x, 0, 1e-6);
    view.dirty = true;
    EXPECT_NEAR(Map(view, 0, 0).x, -1, 1e-6);
}

} // namespace
