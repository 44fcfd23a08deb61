// vantorel-bench run end to end, as briefly as it goes: every figure it promises is printed as a
// "name: value" line with a number that makes sense.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Runs the benchmark tool once with two frames, one precompute and the per-pass figures switched
// on, then reads its printed output by name. Each listed figure must be a finite number above zero
// with nothing after it, and two checks on memory and thread count follow. The full set of frame
// passes is looked up at 1280x720, while at 1920x1080 the geometry and fxaa passes stand for the
// rest.
TEST(BenchTool, ShortRunPrintsEveryFigure)
{
    const vantorel::test::ToolRun run = vantorel::test::runTool("vantorel-bench", {"--frames", "2", "--precomputes", "1", "--passes"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char *name : {"precompute_ms",
                             "precompute_floor_ms",
                             "precompute_ratio",
                             "frame_1280x720_ms",
                             "frame_1280x720_floor_ms",
                             "frame_1280x720_ratio",
                             "frame_1920x1080_ms",
                             "frame_1920x1080_floor_ms",
                             "frame_1920x1080_ratio",
                             "frame_1280x720_no_aa_ms",
                             "frame_1280x720_aa_ratio",
                             "frame_1920x1080_no_aa_ms",
                             "frame_1920x1080_aa_ratio",
                             "first_frame_ms",
                             "rss_after_frames_mb",
                             "precompute_irradiance_ms",
                             "precompute_irradiance_ratio",
                             "precompute_prefilter_ms",
                             "precompute_prefilter_ratio",
                             "precompute_brdf_table_ms",
                             "precompute_brdf_table_ratio",
                             "frame_1280x720_geometry_ms",
                             "frame_1280x720_light_ms",
                             "frame_1280x720_combine_ms",
                             "frame_1280x720_depth_copy_ms",
                             "frame_1280x720_skybox_ms",
                             "frame_1280x720_tonemap_ms",
                             "frame_1280x720_fxaa_ms",
                             "frame_1920x1080_geometry_ms",
                             "frame_1920x1080_fxaa_ms",
                             "peak_rss_mb"}) {
        const std::string text = run.value(name);
        std::size_t digits = 0;
        // std::stod throws on empty text, so an empty value becomes 0 and fails the check below,
        // which names the figure. digits receives how many characters were read: "12.5ms" gives 4
        // of 6 and is refused.
        const double value = text.empty() ? 0.0 : std::stod(text, &digits);
        EXPECT_TRUE(std::isfinite(value) && value > 0.0 && digits == text.size()) << name << " in\n" << run.out;
    }
    // What is resident now cannot exceed what ever was.
    EXPECT_LE(std::atof(run.value("rss_after_frames_mb").c_str()), std::atof(run.value("peak_rss_mb").c_str())) << run.out;
    // A count, so it is read as an integer; atoi gives 0 for empty text, which fails here too.
    EXPECT_GE(std::atoi(run.value("threads").c_str()), 1) << run.out;
}

} // namespace
