/*
 * Checks frame-time statistics over a sliding window. Frames are added in order of their end time,
 * and the count, mean and worst cover the second that ends with the newest frame.
 */
#include "viewport/FrameStats.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameStats, MeanAndWorstOverTheLastSecondOnly)
{
    const struct {
        const char *what;
        std::vector<std::pair<double, double>> frames; // end, duration (ms)
        int count;
        double mean, worst;
    } cases[] = {
        {"none", {}, 0, 0.0, 0.0},
        {"one", {{100, 100}}, 1, 100.0, 100.0},
        {"within the second", {{100, 100}, {150, 50}, {400, 250}}, 3, 400.0 / 3.0, 250.0},
        // The 900 ms frame ended exactly a second before the last one: forgotten with its worst.
        {"a slow frame ages out", {{900, 900}, {1000, 100}, {1900, 900}}, 2, 500.0, 900.0},
        {"only the last frame is left", {{100, 50}, {200, 60}, {5000, 70}}, 1, 70.0, 70.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so no frames carry over from the one before.
        FrameStats stats;
        for (const auto &[end, duration] : c.frames)
            stats.addFrame(end, duration);
        EXPECT_EQ(stats.frames(), c.count);
        EXPECT_DOUBLE_EQ(stats.mean(), c.mean);
        EXPECT_DOUBLE_EQ(stats.worst(), c.worst);
    }
}

TEST(FrameStats, TextNamesFrameAndPrecomputeTimes)
{
    FrameStats stats;
    // The mean is (80.04 + 97.26) / 2 = 88.65, printed as 88.7.
    stats.addFrame(100, 80.04);
    stats.addFrame(200, 97.26);
    // A negative precompute time leaves that part of the text out; 1519.6 is rounded to whole
    // milliseconds.
    EXPECT_EQ(stats.text(-1.0), "frame 88.7 ms mean, 97.3 ms worst in the last second");
    EXPECT_EQ(stats.text(1519.6), "frame 88.7 ms mean, 97.3 ms worst in the last second; precompute 1520 ms");
}

} // namespace
