#pragma once
// TEMPORARY local placeholder, never committed.
#include <glad/gl.h>
#include "gpu/Texture.h"
#include "gpu/Shader.h"
#include "renderer/GBuffer.h"
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
class SkyLight {
public:
    bool create(const Texture &, GLuint) { return true; }
    bool precompute(const Texture &) { return true; }
    void render(const GBuffer &, const glm::vec3 &, const glm::mat4 &) {}
    Shader skyLightShader;
};
