/*
 * Makes an OpenGL context current without a window. create() goes through steps that depend on
 * each other: context, version check, surface, making current, loading entry points. The first one
 * to fail ends it with a reason.
 */
#include "viewport/OffscreenContext.h"

#include "viewport/SurfaceFormat.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

OffscreenContext::OffscreenContext() = default;

// Defined here, where the Qt classes held by the unique_ptrs are complete types.
OffscreenContext::~OffscreenContext()
{
    doneCurrent();
}

bool OffscreenContext::create(std::string *error)
{
    const auto fail = [error](const char *why) {
        if (error)
            *error = why;
        return false;
    };

    context = std::make_unique<QOpenGLContext>();
    context->setFormat(viewportSurfaceFormat());
    if (!context->create())
        return fail("no OpenGL context could be created (is a display available? try xvfb-run)");
    // The context may differ from the request, so what was obtained is checked: 4.1 gives 41 and
    // passes, 3.3 gives 33 and fails.
    const QSurfaceFormat got = context->format();
    if (got.majorVersion() * 10 + got.minorVersion() < 41 || got.profile() != QSurfaceFormat::CoreProfile)
        return fail("OpenGL 4.1 core profile is not available");

    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(got);
    surface->create();
    if (!surface->isValid() || !context->makeCurrent(surface.get()))
        return fail("the OpenGL context could not be made current");

    // Function pointers are process-wide and stay valid for every later context of the same driver.
    static const int loaded = gladLoaderLoadGL();
    // The load ran once, with a context current; later calls reuse its result, a failure included.
    if (!loaded)
        return fail("the OpenGL entry points failed to load");
    if (!GLAD_GL_ARB_texture_storage)
        return fail("GL_ARB_texture_storage is required");
    return true;
}

void OffscreenContext::doneCurrent()
{
    // Another context that is current is left alone.
    if (context && QOpenGLContext::currentContext() == context.get())
        context->doneCurrent();
}
