#pragma once

#include "gpu/Shader.h"
#include "gpu/Texture.h"

#include <array>
#include <cstdint>

struct GBuffer;

// Image-based lighting from one environment cube map: an irradiance map, a prefiltered specular
// map (level L = roughness L / 4) and the split-sum BRDF table, all rendered on the GPU, and the
// full-screen pass that adds their light to the light buffer.
//
// Each precompute pass is its own call so tools can time them; they expect the state that
// beginCapture() leaves and must run between it and endCapture().
class SkyLight {
public:
    SkyLight() = default;
    SkyLight(const SkyLight &) = delete;
    SkyLight &operator=(const SkyLight &) = delete;

    // Allocates the maps, builds the four programs and runs the first precompute. False at the
    // first failure (the texture or shader logs why); what was made before stays until destruction.
    bool create(const Texture &environment, std::uint32_t fullscreenVao);

    // Re-renders the three maps from `environment` and assigns the sky-light program's sampler
    // units. Leaves viewport, framebuffer bindings, program, vertex array, cull face and depth
    // function as it found them. Always true.
    bool precompute(const Texture &environment);

    // Adds the sky light of the G-buffer's surfaces to the bound framebuffer (diffuse to colour
    // output 0, specular to 1); the caller sets additive blending.
    void render(const GBuffer &gBuffer, const float *camPos, const float *invViewProj);

    // The precompute, step by step.
    void beginCapture();
    void renderIrradiance(const Texture &environment);
    void renderPrefilter(const Texture &environment);
    // What a prefilter step draws; the values are prefilter.frag's "method".
    enum class PrefilterMethod { Mirror, Lobe, Magnify, Kernel, Copy, Cosine };
    // Six faces of prefilterMap's `targetLevel` with `method` on the cube map `source`, for the
    // lobe of level `lobeLevel`; Magnify and Copy read the atlas.
    void drawPrefilterFaces(std::uint32_t source, PrefilterMethod method, int lobeLevel, int targetLevel);
    // One draw of all six faces, `faceSize` texels a side, into the atlas.
    void drawPrefilterAtlas(std::uint32_t source, PrefilterMethod method, int lobeLevel, int faceSize);
    // Target size (depth renderbuffer and viewport) and the prefilter program's uniforms of a step.
    void setPrefilterStep(PrefilterMethod method, int lobeLevel, int atlasFaceSize, int width, int height);
    // Restricts prefilterMap's sampled levels (and binds it to the active unit).
    void samplePrefilterLevels(int base, int max);
    void renderBrdfTable();
    void endCapture();

    // Column-major 4x4 matrices of the cube-face captures.
    using Matrix = std::array<float, 16>;
    static Matrix captureProjection();
    static std::array<Matrix, 6> captureViews();
    // Draws the cube once per face of level `level` of cube map `target`, each into colour
    // attachment 0 of the bound framebuffer with the face's view set on `shader` (current).
    // Trilinear, clamped, without anisotropy: how every capture reads the environment. The caller
    // deletes it.
    static std::uint32_t createCaptureSampler();
    static void drawCaptureFaces(Shader &shader, const std::array<Matrix, 6> &views, std::uint32_t target,
                                 std::int32_t level);

    Texture brdfLut;
    Texture prefilterMap;
    Texture irradianceMap;
    Shader irradianceShader;
    Shader prefilterShader;
    Shader brdfShader;
    Shader skyLightShader;
    std::uint32_t fullscreenVao = 0; // the renderer's; not owned

private:
    // Valid between beginCapture() and endCapture().
    std::uint32_t m_captureFbo = 0;
    std::uint32_t m_captureRbo = 0;
    std::uint32_t m_captureSampler = 0;
    std::uint32_t m_captureAtlas = 0; // 2D, see prefilter.frag
    Matrix m_projection{};
    std::array<Matrix, 6> m_views{};
    std::array<std::int32_t, 4> m_savedViewport{};
    std::int32_t m_savedDrawFbo = 0;
    std::int32_t m_savedReadFbo = 0;
    std::int32_t m_savedProgram = 0;
    std::int32_t m_savedVao = 0;
    std::int32_t m_savedCullFace = 0;
    std::int32_t m_savedDepthFunc = 0;
};
