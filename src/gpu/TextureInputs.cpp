/*
 * Ties each sampler uniform to a texture unit through its index in a table, which serves both for
 * setting the uniform and for binding the texture.
 */
#include "gpu/TextureInputs.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"

#include <glad/gl.h>

TextureInput::TextureInput(const char *uniform, const Texture *texture)
    : uniform(uniform), target(texture ? texcontainer::translateTarget(texture->target) : 0),
      name(texture ? std::uint32_t(texture->id) : 0)
{
}

void assignTextureUnits(Shader &shader, const TextureInput *inputs, std::size_t count)
{
    for (std::size_t unit = 0; unit < count; ++unit)
        shader.setInt(inputs[unit].uniform, int(unit));
}

void bindTextureInputs(const TextureInput *inputs, std::size_t count)
{
    for (std::size_t unit = 0; unit < count; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        // With target 0 the unit keeps whatever was bound to it before.
        if (inputs[unit].target != 0)
            glBindTexture(inputs[unit].target, inputs[unit].name);
    }
}
