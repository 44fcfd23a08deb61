// Where a resting view's samples look within their pixel: the moving view's sample at the centre,
// the mean of any number of them there too, and all of them spread over the pixel.
#include "renderer/SampleJitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(SampleJitter, FirstSampleIsThePixelsCentre)
{
    for (unsigned samples : {1u, 2u, 3u, 16u, 256u})
        EXPECT_EQ(SampleJitter::offset(0, samples), glm::dvec2(0.0)) << samples << " samples";
}

// Halton's first N are up to about 1/N off the centre on their own (at 16: -0.031, +0.051 pixel),
// which shifts the whole mean; the moved sequence's mean is the centre for every N from 3.
TEST(SampleJitter, MeanOfTheSamplesIsThePixelsCentre)
{
    glm::dvec2 haltonMean(0.0);
    for (unsigned i = 0; i < 16; ++i)
        haltonMean += SampleJitter::halton(i) / 16.0;
    ASSERT_GT(std::abs(haltonMean.y), 0.04) << "the sequence alone is off the centre";
    for (unsigned samples = 3; samples <= 256; ++samples) {
        glm::dvec2 mean(0.0);
        double farthest = 0.0;
        for (unsigned i = 0; i < samples; ++i) {
            const glm::dvec2 offset = SampleJitter::offset(i, samples);
            mean += offset / double(samples);
            farthest = std::max({farthest, std::abs(offset.x), std::abs(offset.y)});
            const glm::dvec2 moved = offset - SampleJitter::halton(i);
            if (i > 0) {
                EXPECT_LT(std::max(std::abs(moved.x), std::abs(moved.y)), 2.0 / samples) << samples << " samples";
            }
        }
        EXPECT_NEAR(mean.x, 0.0, 1e-12) << samples << " samples";
        EXPECT_NEAR(mean.y, 0.0, 1e-12) << samples << " samples";
        EXPECT_LT(farthest, 0.5 + 2.0 / samples) << samples << " samples";
    }
    // Two samples: the second where the sequence puts it, not back on the first.
    EXPECT_EQ(SampleJitter::offset(1, 2), SampleJitter::halton(1));
    EXPECT_NE(SampleJitter::offset(1, 2), glm::dvec2(0.0));
}

// An edge across the pixel splits the samples as it splits the pixel's area: for straight edges
// at every angle and place, the share of 16 samples on the dark side is within 0.16 of the share
// of the area (0.05 on average; a 4 x 4 grid's is up to 0.125), what the mean's edge pixels hold.
TEST(SampleJitter, SixteenSamplesSplitLikeThePixelsArea)
{
    constexpr unsigned kSamples = 16;
    constexpr int kAngles = 36, kPlaces = 21, kGrid = 200;
    double worst = 0.0, sum = 0.0;
    for (int a = 0; a < kAngles; ++a)
        for (int p = 0; p < kPlaces; ++p) {
            const double angle = 3.14159265358979 * a / kAngles, nx = std::cos(angle), ny = std::sin(angle);
            const double c = -0.6 + 1.2 * p / (kPlaces - 1);
            const auto dark = [&](glm::dvec2 q) { return nx * q.x + ny * q.y < c; };
            int in = 0;
            for (int y = 0; y < kGrid; ++y)
                for (int x = 0; x < kGrid; ++x)
                    in += dark({(x + 0.5) / kGrid - 0.5, (y + 0.5) / kGrid - 0.5});
            int hits = 0;
            for (unsigned i = 0; i < kSamples; ++i)
                hits += dark(SampleJitter::offset(i, kSamples));
            const double error = std::abs(double(hits) / kSamples - double(in) / (kGrid * kGrid));
            worst = std::max(worst, error);
            sum += error;
        }
    EXPECT_LE(worst, 0.16);
    EXPECT_LE(sum / (kAngles * kPlaces), 0.05);
}

} // namespace
