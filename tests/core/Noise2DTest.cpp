/*
 * Checks Noise2D for zeros at whole coordinates, bounded values, small steps, input scaling and a
 * period of 256 in x.
 */
#include "core/Noise2D.h"
#include <cmath>
#include <gtest/gtest.h>

TEST(Noise2DTest, VanishesOnTheLatticeAndStaysBoundedAndSmooth) {
    for (int x = -300; x <= 300; x += 37)
        EXPECT_EQ(Noise2D(float(x), 7.0f, 1.0f), 0.0f);
    float last = Noise2D(0.5f, 0.5f, 1.0f);
    for (float t = 0.5f; t < 40.0f; t += 0.01f) {
        float n = Noise2D(t, t * 0.7f + 0.3f, 1.0f);
        ASSERT_LE(std::abs(n), 1.01f);
        ASSERT_LT(std::abs(n - last), 0.1f) << "jump at " << t;
        last = n;
    }
}

TEST(Noise2DTest, FrequencyScalesTheInputAndTheTableWrapsEvery256) {
    EXPECT_EQ(Noise2D(2.5f, 1.25f, 2.0f), Noise2D(5.0f, 2.5f, 1.0f));
    EXPECT_NEAR(Noise2D(3.3f, 4.6f, 1.0f), Noise2D(3.3f + 256.0f, 4.6f, 1.0f), 1e-4);
    // Rules out a function that is zero everywhere, which would pass the checks above.
    EXPECT_NE(Noise2D(0.3f, 0.6f, 1.0f), 0.0f);
}
