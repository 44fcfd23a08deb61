/*
 * Gives each OpenGL test a context of its own, reads pixels back as floats and fails a test that
 * leaves an error pending. SetUp marks the context as current only once it exists, and TearDown
 * does its GL work only then.
 */
#include "support/GlContextTest.h"

#include "renderer/UnitCube.h"

namespace vantorel::test {

void GlContextTest::SetUp()
{
    std::string error;
    ASSERT_TRUE(context.create(&error)) << error;
    current = true;
    glError();
}

void GlContextTest::TearDown()
{
    if (current) {
        const unsigned error = glError();
        EXPECT_EQ(error, unsigned(GL_NO_ERROR)) << "the test left OpenGL error 0x" << std::hex << error << " pending";
        // The cube's names are process-wide but belong to this context, which goes away now.
        releaseCube();
        context.doneCurrent();
    }
}

std::vector<float> GlContextTest::readPixelsRgba(int x, int y, int width, int height)
{
    std::vector<float> pixels(std::size_t(width) * std::size_t(height) * 4);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

unsigned GlContextTest::glError()
{
    // GL can hold several error flags; all are drained and the first is returned.
    const GLenum first = glGetError();
    for (GLenum e = first; e != GL_NO_ERROR; e = glGetError()) {
    }
    return first;
}

} // namespace vantorel::test
