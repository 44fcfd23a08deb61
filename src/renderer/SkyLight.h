#pragma once

#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"

// The numbers the precompute's shaders share with this class, as #define lines.
#include "shaders/include/skylight_layout.glsl"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

struct GBuffer;

// Image-based lighting from one environment cube map: an irradiance map, a prefiltered specular
// map (level L = roughness L / 4) and the split-sum BRDF table, all rendered on the GPU, and the
// full-screen pass that adds their light to the light buffer.
//
// Each precompute pass is its own call so tools can time them; they expect the state that
// beginCapture() leaves and must run between it and endCapture(), in precompute()'s order.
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

    // What a prefilter step draws; the values are prefilter.frag's "method".
    enum class PrefilterMethod {
        Lobe = PREFILTER_LOBE,
        Gather = PREFILTER_GATHER,
        Wide = PREFILTER_WIDE,
    };

    // Column-major 4x4 matrices of the cube-face captures.
    using Matrix = std::array<float, 16>;
    static Matrix captureProjection();
    static std::array<Matrix, 6> captureViews();
    // Trilinear, clamped, without anisotropy: how every capture reads the environment.
    static SamplerName createCaptureSampler();
    // Draws the cube once per face of level `level` of cube map `target`, each into colour
    // attachment 0 of the bound framebuffer with the face's view set on `shader` (current).
    static void drawCaptureFaces(Shader &shader, const std::array<Matrix, 6> &views, std::uint32_t target,
                                 std::int32_t level);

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
    // The state a precompute changes, saved when it starts and put back when it ends.
    class SavedState {
    public:
        SavedState();
        ~SavedState();
        SavedState(const SavedState &) = delete;
        SavedState &operator=(const SavedState &) = delete;

    private:
        std::array<std::int32_t, 4> viewport{};
        std::int32_t drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, cullFace = 0,
                     depthFunc = 0;
    };

    // The sky-light pass's textures by unit: the G-buffer's planes (none when null), then the maps.
    std::array<TextureInput, 7> passInputs(const GBuffer *gBuffer) const;

    struct PrefilterStep {
        PrefilterMethod method;
        int lobeLevel;         // the level whose lobe it is
        int atlasFaceSize = 0; // of the atlas it reads or draws
        int atlasCopies = 1;   // partial atlases summed by a magnification
        int atlasSlices = 1; // bands each face block of the atlas is cut into
    };
    // Target size (depth renderbuffer and viewport) and the prefilter program's uniforms of a step.
    void setPrefilterStep(const PrefilterStep &step, int width, int height);
    // A level of a cube map.
    struct CubeLevel {
        std::uint32_t texture;
        int level;
    };
    // All six faces of `target` (`size`^2) with `shader` (current, cubelayers.vert), without
    // depth, and of `paired` (the same size) from output 1 where it has a texture: one layered
    // draw, or one draw a face without layeredDraws.
    void drawLayers(Shader &shader, CubeLevel target, int size, CubeLevel paired = {0, 0});
    // The same with cubeCopyShader (current).
    void copyLayers(std::uint32_t target, int level, int size);
    // The same with magnifyShader (current) from the atlas on unit 1 that `atlas` drew (its face
    // size, copies and slices), Catmull-Rom where `cubic`, else bilinear; `paired` from the atlas
    // of the same layout on unit 2, bilinear.
    void magnifyLayers(const PrefilterStep &atlas, bool cubic, CubeLevel target, int size, CubeLevel paired = {0, 0});
    // One full-screen draw of a `width` x `height` target whose colour attachments are `outputs`.
    void drawPrefilterTarget(const PrefilterStep &step, std::uint32_t source, std::array<std::uint32_t, 4> outputs,
                             int width, int height);
    // The brightest cells of the coarse light list, their light above the threshold in the fine
    // list's excess outputs, and the smooth sky without it (include/brightcells.glsl).
    void takeBrightLightApart(const Texture &environment, float sourceLevel);
    void markStep(const char *step)
    {
        if (stepDone)
            stepDone(step);
    }

    // Valid between beginCapture() and endCapture().
    std::optional<SavedState> savedState;
    FramebufferName captureFbo;
    RenderbufferName captureRbo;
    SamplerName captureSampler;
    // 2D, see prefilter.frag: the atlas of level 1, the light lists, the bright cells and their
    // light, and the partial atlases of levels 2, 3 and the cosine lobe. The smooth sky is a cube
    // map with mips.
    TextureName captureAtlas;
    TextureName lightEnergy, lightDirection;
    TextureName nearEnergy, nearDirection;
    TextureName lightCentre, nearCentre;
    TextureName brightCells, excessEnergy, excessDirection;
    TextureName smoothSky;
    TextureName wideLevel2, wideLevel3, wideCosine;
    Matrix projection{};
};
