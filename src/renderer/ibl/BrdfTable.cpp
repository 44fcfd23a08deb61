#include "renderer/ibl/BrdfTable.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "renderer/SkyLight.h"
#include "renderer/ibl/Capture.h"

#include <glad/gl.h>

namespace ibl {

void BrdfTable::render(const Capture &capture, const Texture &table) const
{
    // The full-screen triangle faces the viewer: back faces culled again, plain depth test.
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glUseProgram(brdfShader.program);
    capture.drawTargets({table.id, 0, 0, 0}, SkyLight::kBrdfSize, SkyLight::kBrdfSize);
}

} // namespace ibl
