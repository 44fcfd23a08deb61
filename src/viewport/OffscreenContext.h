#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

// An OpenGL 4.1 core context without a window, for the headless tools and the tests: the same
// format the application asks for, made current on an offscreen surface, entry points loaded.
// Needs a QGuiApplication.
class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext &) = delete;
    OffscreenContext &operator=(const OffscreenContext &) = delete;

    // False with a reason when no context could be made or the entry points did not load.
    bool create(std::string *error = nullptr);
    void doneCurrent();

private:
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
};
