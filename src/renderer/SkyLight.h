#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "renderer/GBuffer.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>

// Image-based lighting from one environment cube map: an irradiance map, a prefiltered specular
// map (level L holds GGX roughness L / 4) and the split-sum BRDF table, all rendered on the GPU,
// and the full-screen pass that adds their light to the light buffer.
// Conventions shared with the shaders and the bake tool: docs/ibl.md.
class SkyLight {
public:
    SkyLight() = default;
    SkyLight(const SkyLight &) = delete;
    SkyLight &operator=(const SkyLight &) = delete;

    // Allocates the maps, builds the four programs and runs the first precompute.
    bool create(const Texture &environment, GLuint fullscreenVao);
    // Re-renders the three maps from `environment`; restores the state it touches. Always true.
    bool precompute(const Texture &environment);
    // Adds the sky light of the G-buffer's surfaces to the bound light buffer.
    void render(const GBuffer &gBuffer, const glm::vec3 &camPos, const glm::mat4 &invViewProj);

    // The passes of precompute, for tools that time them; each expects the capture framebuffer
    // and renderbuffer of beginCapture() bound.
    struct Capture {
        GLuint framebuffer = 0;
        GLuint renderbuffer = 0;
    };
    Capture beginCapture();
    void irradiancePass(const Capture &capture, const Texture &environment);
    void prefilterPass(const Capture &capture, const Texture &environment);
    void brdfPass(const Capture &capture);
    void endCapture(Capture &capture);

    static glm::mat4 captureProjection();
    static std::array<glm::mat4, 6> captureViews();

    Texture brdfLut;
    Texture prefilterMap;
    Texture irradianceMap;
    Shader irradianceShader;
    Shader prefilterShader;
    Shader brdfShader;
    Shader skyLightShader;
    GLuint fullscreenVao = 0; // the renderer's; not owned

private:
    void assignSamplerUnits();
};
