// vantorel-bench run end to end, as briefly as it goes: every figure it promises is printed as a
// "name: value" line with a number that makes sense.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

TEST(BenchTool, ShortRunPrintsEveryFigure)
{
    const vantorel::test::ToolRun run = vantorel::test::runTool("vantorel-bench", {"--frames", "2", "--precomputes", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char *name : {"precompute_ms", "precompute_floor_ms", "precompute_ratio", "frame_1280x720_ms",
                             "frame_1280x720_floor_ms", "frame_1280x720_ratio", "frame_1920x1080_ms",
                             "frame_1920x1080_floor_ms", "frame_1920x1080_ratio", "first_frame_ms", "peak_rss_mb"}) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.out, match, std::regex(std::string("(^|\n)") + name + ": ([0-9.]+)\n")))
            << name << " missing in\n" << run.out;
        const double value = std::stod(match[2]);
        EXPECT_TRUE(std::isfinite(value) && value > 0.0) << name << ": " << value;
    }
    EXPECT_TRUE(std::regex_search(run.out, std::regex("(^|\n)threads: [1-9][0-9]*\n"))) << run.out;
}

} // namespace
