// When a resting view's mean restarts: any change of what the picture depends on starts again at
// one sample, an unchanged frame adds one, up to the mean's samples, which are then held.
#include "renderer/SampleCounter.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>

namespace {

using Inputs = SampleCounter::Inputs;

// Builds the view both tests start from. They feed it to a single SampleCounter frame after frame:
// advance() returns which sample of the mean the frame is, and held() tells whether that frame
// left a complete mean as it was. Only `samples`, the length of the mean, differs between the
// tests.
Inputs resting(unsigned samples)
{
    Inputs in;
    in.view = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -4.0f, -20.0f));
    in.projection = glm::perspective(glm::radians(75.0f), 16.0f / 9.0f, 0.01f, 200.0f);
    in.width = 1280;
    in.height = 720;
    in.antiAliasing = 1;
    in.lightDirection = {0.0f, 0.0f, -1.5f};
    in.lightColor = glm::vec3(1.0f);
    in.lightIntensity = 1.0f;
    in.samples = samples;
    return in;
}

// One row of the table: an edit and what the counter must say after it. `held` is false on the
// frame that completes the mean, since that frame still adds its sample: with 4 samples it expects
// 4 and false, and the next unchanged frame 4 and true.
struct Frame {
    const char *change;
    std::function<void(Inputs &)> apply; // on the inputs of the frame before
    unsigned sample;
    bool held;
};

const auto kNothing = [](Inputs &) {};

TEST(SampleCounter, ChangesRestartTheMeanAndARestingViewCountsUpThenHolds)
{
    // Edits pile up, as each row works on the inputs the row before left, so moving or removing a
    // row changes what later rows start from.
    const Frame frames[] = {
        {"first frame", kNothing, 1, false},
        {"nothing", kNothing, 2, false},
        {"nothing", kNothing, 3, false},
        {"camera move", [](Inputs &in) { in.view = glm::translate(in.view, glm::vec3(0.19f, 0.0f, 0.0f)); }, 1, false},
        {"nothing", kNothing, 2, false},
        {"turn",
         [](Inputs &in) { in.view = glm::rotate(glm::mat4(1.0f), glm::radians(0.5f), glm::vec3(0, 1, 0)) * in.view; },
         1, false},
        {"nothing", kNothing, 2, false},
        {"nothing", kNothing, 3, false},
        {"nothing", kNothing, 4, false},
        {"nothing, the mean complete", kNothing, 4, true},
        {"nothing, still held", kNothing, 4, true},
        {"environment switch",
         [](Inputs &in) {
             in.environment = 1;
             // The run count is an input of its own: a later row raises it alone, with the
             // environment unchanged, and still expects sample 1.
             ++in.environmentRuns;
         },
         1, false},
        {"nothing", kNothing, 2, false},
        {"the same environment's precompute again (key held)", [](Inputs &in) { ++in.environmentRuns; }, 1, false},
        {"resize",
         [](Inputs &in) {
             in.width = 1920;
             in.height = 1080;
         },
         1, false},
        {"nothing", kNothing, 2, false},
        {"field of view", [](Inputs &in) { in.projection[1][1] *= 1.1f; }, 1, false},
        {"anti-aliasing off", [](Inputs &in) { in.antiAliasing = 0; }, 1, false},
        {"light", [](Inputs &in) { in.lightIntensity = 0.0f; }, 1, false},
        {"nothing", kNothing, 2, false},
        {"more samples", [](Inputs &in) { in.samples = 8; }, 1, false},
        {"one sample: accumulation off", [](Inputs &in) { in.samples = 1; }, 1, false},
        {"nothing: every frame drawn alone", kNothing, 1, false},
        {"nothing", kNothing, 1, false},
    };
    SampleCounter counter;
    // With 4 samples the rows after the turn count 1, 2, 3, 4 and then hold. Once a row sets 1
    // sample, each frame is sample 1 and not held, even with unchanged inputs.
    Inputs inputs = resting(4);
    int step = 0;
    for (const Frame &frame : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << ++step << ": " << frame.change);
        frame.apply(inputs);
        EXPECT_EQ(counter.advance(inputs), frame.sample);
        EXPECT_EQ(counter.sample, frame.sample);
        EXPECT_EQ(counter.held(), frame.held);
    }
}

// A restart (the mean's target rebuilt on resize, whatever the size) makes the next frame a first
// sample, held mean or not.
TEST(SampleCounter, RestartMakesTheNextFrameAFirstSample)
{
    SampleCounter counter;
    const Inputs inputs = resting(2);
    // The mean is complete at the second frame; the third repeats 2 and so brings the counter into
    // the held state.
    for (unsigned expected : {1u, 2u, 2u})
        EXPECT_EQ(counter.advance(inputs), expected);
    ASSERT_TRUE(counter.held());
    counter.restart();
    // Zero means that no frame has been counted since the restart. The inputs stay the same
    // throughout, so the 1 that follows comes from restart() and not from a change.
    EXPECT_EQ(counter.sample, 0u);
    EXPECT_FALSE(counter.held());
    EXPECT_EQ(counter.advance(inputs), 1u);
    EXPECT_EQ(counter.advance(inputs), 2u);
}

} // namespace
