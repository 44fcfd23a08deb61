#pragma once

#include "viewport/OffscreenContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantorel::test {

// Fixture for tests that need OpenGL: a real 4.1 core context on the platform's driver
// (llvmpipe under Xvfb in CI), current for the whole test, with the glad entry points loaded.
// A test that leaves an OpenGL error pending fails.
class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads back the RGBA float pixels of the bound read framebuffer's colour attachment 0.
    static std::vector<float> readPixelsRgba(int x, int y, int width, int height);

    // GL_NO_ERROR or the first pending error; clears the error queue.
    static unsigned glError();

private:
    OffscreenContext context;
    bool current = false;
};

} // namespace vantorel::test
