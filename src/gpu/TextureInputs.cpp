#include "gpu/TextureInputs.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"

#include <glad/gl.h>

void assignTextureUnits(Shader &shader, const TextureInput *inputs, std::size_t count)
{
    for (std::size_t unit = 0; unit < count; ++unit)
        shader.setInt(inputs[unit].uniform, int(unit));
}

void bindTextureInputs(const TextureInput *inputs, std::size_t count)
{
    for (std::size_t unit = 0; unit < count; ++unit) {
        const Texture &texture = *inputs[unit].texture;
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(texcontainer::translateTarget(texture.target), texture.id);
    }
}
