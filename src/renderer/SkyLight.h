#pragma once
// TEMPORARY placeholder until the image-based lighting lands: the real members and calls, with
// empty maps and no precompute, so the tools build against the real interface.
#include <glad/gl.h>
#include "gpu/Texture.h"
#include "gpu/Shader.h"
#include "renderer/GBuffer.h"
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
class SkyLight {
public:
    bool create(const Texture &environment, GLuint vao)
    {
        using namespace texcontainer;
        fullscreenVao = vao;
        return prefilterMap.createDynamic(512, 512, 6, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR,
                                          GL_LINEAR, 0.0f, true)
            && irradianceMap.createDynamic(128, 128, 1, FORMAT_RGBA16_SFLOAT_PACK16, TARGET_CUBE, GL_LINEAR, GL_LINEAR,
                                           0.0f, false)
            && brdfLut.createDynamic(512, 512, 1, FORMAT_RG16_SFLOAT_PACK16, TARGET_2D, GL_LINEAR, GL_LINEAR, 0.0f,
                                     false)
            && precompute(environment);
    }
    bool precompute(const Texture &) { return true; }
    void render(const GBuffer &, const glm::vec3 &, const glm::mat4 &) {}
    Texture brdfLut;
    Texture prefilterMap;
    Texture irradianceMap;
    Shader irradianceShader;
    Shader prefilterShader;
    Shader brdfShader;
    Shader skyLightShader;
    GLuint fullscreenVao = 0;
};
