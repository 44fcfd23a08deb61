#pragma once

#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"
#include "renderer/ibl/BrdfTable.h"
#include "renderer/ibl/Capture.h"
#include "renderer/ibl/LightLists.h"
#include "renderer/ibl/PrefilteredLevels.h"

// The numbers the precompute's shaders share with this class, as #define lines.
#include "shaders/include/skylight_layout.glsl"

#include <array>
#include <cstdint>
#include <functional>

struct GBuffer;

// Image-based lighting from one environment cube map: an irradiance map, a prefiltered specular
// map (level L = roughness L / 4) and the split-sum BRDF table, all rendered on the GPU, and the
// full-screen pass that adds their light to the light buffer.
//
// Each precompute pass is its own call so tools can time them; they expect the state that
// beginCapture() leaves and must run between it and endCapture(), in precompute()'s order. The
// passes' work is in src/renderer/ibl: one run's state and shared draws (ibl::Capture), the light
// lists, the prefiltered levels and the BRDF table; the programs are this class's.
class SkyLight {
public:
    // Face sizes and levels of the maps (docs/image-based-lighting.md).
    static constexpr int kPrefilterSize = PREFILTER_BASE_SIZE;
    static constexpr int kPrefilterLevels = 6;
    // prefilterMap level L holds roughness L / 4 up to this level.
    static constexpr int kRoughestLevel = 4;
    static constexpr int kIrradianceSize = IRRADIANCE_SIZE;
    static constexpr int kBrdfSize = 512;
    // The precompute's scratch targets: the six-face atlas (each block with a border of
    // kAtlasBorder texels), the light lists of kGatherSize^2, kNearGatherSize^2 and
    // kFineGatherSize^2 texels a face (the last only of the bright cells' light),
    // and the wide lobes' kWideCopies partial atlases of kWideFaceSize^2 faces.
    static constexpr int kAtlasBorder = ATLAS_BORDER;
    static constexpr int kGatherSize = GATHER_SIZE;
    static constexpr int kNearGatherSize = NEAR_GATHER_SIZE;
    static constexpr int kFineGatherSize = FINE_GATHER_SIZE;
    static constexpr int kWideCopies = WIDE_COPIES;
    // 24^2 faces, magnified to levels 2-4 and the irradiance (16/3, 8/3 and 4/3 times): on the
    // family of seed 17 (tests/renderer/SkyLightFamilyTest.cpp) level 2 0.88% RMS where 32^2 gave
    // 0.69%, the irradiance 1.6% of its maximum off where 32^2 gave 1.1%, at 0.58 of the
    // fragments; checked on seed 1713.
    static constexpr int kWideFaceSize = 24;
    // Level 1 takes the light of kBrightCells coarse light-list cells apart; its taps read the rest
    // of the sky, kSmoothSkySize^2 a face.
    static constexpr int kBrightCells = BRIGHT_CELLS;
    static constexpr int kSmoothSkySize = SMOOTH_SKY_SIZE;

    SkyLight() = default;
    SkyLight(const SkyLight &) = delete;
    SkyLight &operator=(const SkyLight &) = delete;

    // Allocates the maps, builds the six programs and runs the first precompute. False at the
    // first failure (the texture or shader logs why); what was made before stays until destruction.
    bool create(const Texture &environment, std::uint32_t fullscreenVao);

    // Re-renders the three maps from `environment` and assigns the sky-light program's sampler
    // units. Leaves viewport, framebuffer bindings, program, vertex array, cull face and depth
    // function as it found them. Always true.
    bool precompute(const Texture &environment);
    // Set by a viewer that shows the precompute's time: each precompute then waits for its draws
    // to complete (glFinish) and keeps its wall time here, in milliseconds; -1 before the first.
    bool timePrecompute = false;
    double precomputeMilliseconds = -1.0;

    // True where the context can choose a layer from the vertex stage
    // (GL_ARB_shader_viewport_layer_array): the steps that write whole cube levels then draw all
    // six faces at once, else face by face, with the same result.
    static bool hasLayeredDraws();
    // Set by create() from hasLayeredDraws(); a test clears it to check the face-by-face draws.
    bool layeredDraws = true;

    // Adds the sky light of the G-buffer's surfaces to the bound framebuffer (diffuse to colour
    // output 0, specular to 1); the caller sets additive blending.
    void render(const GBuffer &gBuffer, const float *camPos, const float *invViewProj);

    // The precompute, step by step. The irradiance pass also sums the wide lobes that prefilter
    // levels 3 and 4 are made from.
    void beginCapture();
    void renderIrradiance(const Texture &environment);
    void renderPrefilter(const Texture &environment);
    void renderBrdfTable();
    void endCapture();
    // Called after each step inside the passes with the step's name; a tool that times the steps
    // sets it (glFinish there), the application leaves it empty.
    std::function<void(const char *step)> stepDone;

    // Trilinear, clamped, without anisotropy: how every capture reads the environment.
    static SamplerName createCaptureSampler();

    Texture brdfLut;
    Texture prefilterMap;
    Texture irradianceMap;
    Shader magnifyShader;
    Shader prefilterShader;
    Shader brdfShader;
    Shader skyLightShader;
    Shader brightCellsShader;
    Shader cubeCopyShader;
    std::uint32_t fullscreenVao = 0; // the renderer's; not owned

private:
    // The sky-light pass's textures by unit: the G-buffer's planes (none when null), then the maps.
    std::array<TextureInput, 7> passInputs(const GBuffer *gBuffer) const;

    // Valid between beginCapture() and endCapture().
    ibl::Capture capture;
    ibl::LightLists lightLists{prefilterShader, brightCellsShader, cubeCopyShader};
    ibl::PrefilteredLevels levels{prefilterShader, magnifyShader, cubeCopyShader};
    ibl::BrdfTable brdfTable{brdfShader};
};
