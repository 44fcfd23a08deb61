// The packed float encodings written for rg11b10f and rgb9e5 cube maps, against the bit layouts
// OpenGL defines (GL_UNSIGNED_INT_10F_11F_11F_REV, GL_UNSIGNED_INT_5_9_9_9_REV).
#include "envmap/HalfFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(PackedFloat, KnownBitPatterns)
{
    // 1.0: exponent 15 (biased), mantissa 0, in 6- and 5-bit mantissa fields.
    EXPECT_EQ(envmap::packR11G11B10F(1.0f, 1.0f, 1.0f), 0x3C0u | (0x3C0u << 11) | (0x1E0u << 22));
    EXPECT_EQ(envmap::packR11G11B10F(-1.0f, NAN, 0.0f), 0u);
    // Largest 11-bit value 65024, largest 10-bit 64512: larger values saturate there.
    EXPECT_EQ(envmap::packR11G11B10F(1e9f, 65024.0f, 1e9f), 0x7BFu | (0x7BFu << 11) | (0x3DFu << 22));
    // 1.0 in 9-9-9-5: shared exponent 16, mantissas 256.
    EXPECT_EQ(envmap::packRgb9e5(1.0f, 1.0f, 1.0f), (16u << 27) | 256u | (256u << 9) | (256u << 18));
    EXPECT_EQ(envmap::packRgb9e5(0.0f, -2.0f, 0.0f), 0u);
    EXPECT_EQ(envmap::packRgb9e5(1e9f, 0.0f, 0.0f), (31u << 27) | 511u);
}

TEST(PackedFloat, RoundTripsWithinTheFormatsPrecision)
{
    for (float v = 1e-4f; v < 6e4f; v *= 1.37f) {
        float rgb[3];
        envmap::unpackR11G11B10F(envmap::packR11G11B10F(v, v, v), rgb);
        EXPECT_NEAR(rgb[0], v, v / 64.0f) << v;
        EXPECT_NEAR(rgb[2], v, v / 32.0f) << v;
        // The shared exponent follows the largest channel; the others keep 9 bits relative to it.
        envmap::unpackRgb9e5(envmap::packRgb9e5(v, v * 0.5f, v * 0.25f), rgb);
        EXPECT_NEAR(rgb[0], v, v / 512.0f + 1e-7f) << v;
        EXPECT_NEAR(rgb[1], v * 0.5f, v / 512.0f + 1e-7f) << v;
        EXPECT_NEAR(rgb[2], v * 0.25f, v / 512.0f + 1e-7f) << v;
    }
}

} // namespace
