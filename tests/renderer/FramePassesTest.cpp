// The frame's table of passes against its list of targets: the order in which data flows.
#include "renderer/FramePasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr std::size_t kTargetCount = std::size_t(FrameTarget::Output) + 1;

const char *targetName(FrameTarget target)
{
    return target == FrameTarget::Output ? "output" : kFrameTargets[std::size_t(target)].name;
}

TEST(FramePasses, NamesAreUniqueAndEveryPassDraws)
{
    std::set<std::string> names;
    for (const FramePass &pass : kFramePasses) {
        EXPECT_TRUE(names.insert(pass.name).second) << pass.name;
        EXPECT_NE(pass.draw, nullptr) << pass.name;
        EXPECT_FALSE(pass.outputs.empty()) << pass.name << " writes nothing";
    }
}

// A pass reads only what an earlier pass wrote, and every target is written by some pass, the
// output last: a row in the wrong place, or a target no pass fills, fails here.
TEST(FramePasses, EachInputIsWrittenByAnEarlierPass)
{
    FrameTargets written;
    for (const FramePass &pass : kFramePasses) {
        for (std::size_t t = 0; t < kTargetCount; ++t) {
            if (pass.inputs.contains(FrameTarget(t))) {
                EXPECT_TRUE(written.contains(FrameTarget(t)))
                    << pass.name << " reads " << targetName(FrameTarget(t)) << " before any pass wrote it";
            }
        }
        for (std::size_t t = 0; t < kTargetCount; ++t)
            if (pass.outputs.contains(FrameTarget(t)))
                written = written.with(FrameTarget(t));
    }
    for (std::size_t t = 0; t < kTargetCount; ++t)
        EXPECT_TRUE(written.contains(FrameTarget(t))) << targetName(FrameTarget(t)) << " is written by no pass";
    EXPECT_TRUE(kFramePasses.back().outputs.contains(FrameTarget::Output));
}

TEST(FramePasses, FindByName)
{
    for (const FramePass &pass : kFramePasses)
        EXPECT_EQ(findFramePass(pass.name), &pass);
    EXPECT_EQ(findFramePass("tone map"), nullptr);
    EXPECT_EQ(findFramePass(""), nullptr);
}

// Each framebuffer has its targets, and at most one depth target; colours are numbered in list order.
TEST(FrameTargetList, EveryFramebufferHasTargetsAndOneDepthAtMost)
{
    for (std::size_t f = 0; f < kFrameBuffers.size(); ++f) {
        int colours = 0, depths = 0;
        for (const FrameTargetEntry &entry : kFrameTargets)
            if (entry.framebuffer == FrameBuffer(f))
                ++(entry.attachment == FrameTargetEntry::Attachment::Color ? colours : depths);
        EXPECT_GE(colours + depths, 1) << kFrameBuffers[f].failure;
        EXPECT_LE(depths, 1) << kFrameBuffers[f].failure;
    }
}

} // namespace
