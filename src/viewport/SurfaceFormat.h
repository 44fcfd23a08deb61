#pragma once

#include <QSurfaceFormat>

// What the renderer needs of a context: OpenGL 4.1 core with a 24-bit depth and an 8-bit stencil
// buffer. The application makes it the default before its window exists; the offscreen context of
// the tools and tests asks for the same.
QSurfaceFormat viewportSurfaceFormat();
