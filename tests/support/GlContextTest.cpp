#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace vantorel::test {

GlContextTest::GlContextTest() = default;
GlContextTest::~GlContextTest() = default;

void GlContextTest::SetUp()
{
    QSurfaceFormat format;
    format.setVersion(4, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);

    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    ASSERT_TRUE(m_context->create()) << "no OpenGL context (is a display available? run under xvfb-run)";
    ASSERT_GE(m_context->format().majorVersion() * 10 + m_context->format().minorVersion(), 41);

    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(m_context->format());
    m_surface->create();
    ASSERT_TRUE(m_context->makeCurrent(m_surface.get()));

    // Entry points are process-wide; loading once is enough, and must happen with a context current.
    static const int loaded = gladLoaderLoadGL();
    ASSERT_NE(loaded, 0) << "glad failed to load the OpenGL entry points";
    glError();
}

void GlContextTest::TearDown()
{
    if (m_context) {
        if (QOpenGLContext::currentContext() == m_context.get()) {
            EXPECT_EQ(glError(), unsigned(GL_NO_ERROR)) << "a test left an OpenGL error pending";
        }
        m_context->doneCurrent();
    }
    m_context.reset();
    m_surface.reset();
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
    const GLenum first = glGetError();
    for (GLenum e = first; e != GL_NO_ERROR; e = glGetError()) {
    }
    return first;
}

} // namespace vantorel::test
