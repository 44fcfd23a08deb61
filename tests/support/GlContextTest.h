#pragma once

#include <gtest/gtest.h>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

namespace vantorel::test {

// Fixture for tests that need OpenGL: a real 4.1 core context on the platform's driver
// (llvmpipe under Xvfb in CI), current for the whole test, with the glad entry points loaded.
class GlContextTest : public ::testing::Test {
protected:
    GlContextTest();
    ~GlContextTest() override;

    void SetUp() override;
    void TearDown() override;

    QOpenGLContext *context() const { return m_context.get(); }

    // Reads back the RGBA float pixels of the bound read framebuffer's colour attachment 0.
    static std::vector<float> readPixelsRgba(int x, int y, int width, int height);

    // GL_NO_ERROR or the first pending error; clears the error queue.
    static unsigned glError();

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};

} // namespace vantorel::test
