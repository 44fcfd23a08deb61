#pragma once

#include "renderer/SceneCapture.h"
#include "renderer/UnitCube.h"
#include "viewport/OffscreenContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantorel::test {

// One context and one fully set-up scene shared by every test of a suite: the set-up loads 125
// objects and runs the lighting precompute, which is too slow to repeat per test on llvmpipe.
template <int Width, int Height>
class SceneFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        context = std::make_unique<OffscreenContext>();
        std::string error;
        ASSERT_TRUE(context->create(&error)) << error;
        scene = std::make_unique<SceneCapture>();
        ASSERT_TRUE(scene->setup(Width, Height));
    }

    static void TearDownTestSuite()
    {
        scene.reset();
        releaseCube(); // process-wide names of this suite's context
        context.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(scene) << "the shared scene failed to set up";
    }

    static inline std::unique_ptr<OffscreenContext> context;
    static inline std::unique_ptr<SceneCapture> scene;
};

} // namespace vantorel::test
