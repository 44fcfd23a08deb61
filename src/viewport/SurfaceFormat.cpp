/*
 * Builds the format as a request only; the context created from it may differ.
 */
#include "viewport/SurfaceFormat.h"

QSurfaceFormat viewportSurfaceFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setVersion(4, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}
