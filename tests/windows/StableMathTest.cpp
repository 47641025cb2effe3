// Gameplay's transcendental functions give the same bits on Linux and under
// Wine: this file runs in both test programs against the same table. They are
// also as accurate as the C library's: within one float step of the double
// result over a sweep.
#include "platform/StableMath.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {
// The float functions are checked in three ways: bit for bit against a fixed table, within a
// tolerance against the double-precision library over a sweep, and at edge inputs where the answer
// is a special value or NaN. The table compares integers copied out of the floats with memcpy,
// which shows a difference in the last bit that a printed value would hide.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

struct Known {
    const char* what;
    float value;
    uint32_t bits; // as both builds compute it
};

TEST(StableMathTest, EveryPlatformComputesTheSameBits) {
    // Each value is computed while the table is built. The last row can be read by hand:
    // 0xc1000000 has the sign bit set and an exponent of 130 - 127 = 3, which is -8.
    const Known table[] = {
        {"Sin(0.5)", stable::Sin(0.5f), 0x3ef57744},
        {"Sin(100.25)", stable::Sin(100.25f), 0xbe8df805},
        {"Cos(-3)", stable::Cos(-3.0f), 0xbf7d7026},
        {"Cos(10000)", stable::Cos(10000.0f), 0xbf73c074},
        {"Tan(1.1)", stable::Tan(1.1f), 0x3ffb7d40},
        {"Tan(-0.4)", stable::Tan(-0.4f), 0xbed8785b},
        {"Atan2(1, -2)", stable::Atan2(1.0f, -2.0f), 0x402b6374},
        {"Atan2(-0.3, 0.7)", stable::Atan2(-0.3f, 0.7f), 0xbecf4dfb},
        {"Acos(0.3)", stable::Acos(0.3f), 0x3fa20faf},
        {"Pow(0.9, 7.5)", stable::Pow(0.9f, 7.5f), 0x3ee85235},
        {"Pow(-2, 3)", stable::Pow(-2.0f, 3.0f), 0xc1000000},
    };
    for (const Known& k : table)
        EXPECT_EQ(Bits(k.value), k.bits) << k.what << " = " << k.value;
}

// Within one float step of the double-precision answer.
void ExpectClose(float got, double exact, const char* what, float x) {
    const float want = static_cast<float>(exact);
    // The distance to the next larger float, so the tolerance grows with the result: about 1.2e-7
    // at 1.
    const float step = std::nextafter(std::fabs(want), std::numeric_limits<float>::infinity()) - std::fabs(want);
    // The floor of 1e-30 is for results at or next to zero, where one step is only about 1.4e-45.
    EXPECT_LE(std::fabs(got - want), std::max(step, 1e-30f)) << what << "(" << x << ")";
}

TEST(StableMathTest, AsAccurateAsTheLibraryOverASweep) {
    // x runs from -27.4 to 27.4, over four full turns each way, and passes through 0.
    for (int i = -2000; i <= 2000; ++i) {
        const float x = static_cast<float>(i) * 0.0137f;
        ExpectClose(stable::Sin(x), std::sin(static_cast<double>(x)), "Sin", x);
        ExpectClose(stable::Cos(x), std::cos(static_cast<double>(x)), "Cos", x);
        ExpectClose(stable::Tan(x * 0.1f), std::tan(static_cast<double>(x * 0.1f)), "Tan", x * 0.1f);
        ExpectClose(stable::Atan2(x, 0.7f), std::atan2(static_cast<double>(x), 0.7), "Atan2", x);
        ExpectClose(stable::Atan2(-1.3f, x), std::atan2(-1.3, static_cast<double>(x)), "Atan2 over", x);
        // This covers -1 to 1 with both ends, the whole domain of the arc cosine.
        const float unit = static_cast<float>(i) / 2000.0f;
        ExpectClose(stable::Acos(unit), std::acos(static_cast<double>(unit)), "Acos", unit);
        // The base is widened from the float, since an exponent of up to 27.4 would magnify its
        // distance from the decimal 0.97.
        ExpectClose(stable::Pow(0.97f, x), std::pow(static_cast<double>(0.97f), static_cast<double>(x)), "Pow", x);
    }
}

TEST(StableMathTest, EdgesFollowTheLibrary) {
    EXPECT_EQ(stable::Atan2(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(stable::Atan2(0.0f, -1.0f), 3.14159265f);
    EXPECT_FLOAT_EQ(stable::Atan2(-1.0f, 0.0f), -1.57079633f);
    EXPECT_TRUE(std::isnan(stable::Sin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(stable::Acos(1.5f)));
    EXPECT_EQ(stable::Pow(0.0f, 2.0f), 0.0f);
    EXPECT_EQ(stable::Pow(5.0f, 0.0f), 1.0f);
    // A negative base has a real power only for whole exponents, as with Pow(-2, 3) in the table.
    EXPECT_TRUE(std::isnan(stable::Pow(-2.0f, 0.5f)));
}
} // namespace
