#pragma once

// glad first: it must replace the system GL headers that Qt's OpenGL classes pull in.
#include <glad/gl.h>

#include "assets/LevelOfDetail.h"
#include "assets/Model.h"
#include "assets/ModelImport.h"
#include "assets/RenderObject.h"
#include "gpu/Fbo.h"
#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "gpu/TextureInputs.h"
#include "renderer/AccumulationPass.h"
#include "renderer/CombinePass.h"
#include "renderer/DirLightPass.h"
#include "renderer/DirectionalLight.h"
#include "renderer/Environment.h"
#include "renderer/FrameTargets.h"
#include "renderer/FxaaPass.h"
#include "renderer/GBuffer.h"
#include "renderer/LightBuffer.h"
#include "renderer/SampleCounter.h"
#include "renderer/SceneLayout.h"
#include "renderer/SkyLight.h"
#include "renderer/SkyboxPass.h"
#include "renderer/TonemapPass.h"

#include <QSize>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Camera;

// The deferred renderer of the demonstration scene: owns its targets, programs, environments,
// image-based lighting and the 125 render objects. The resource caches live exactly as long as it.
// Everything here needs the viewport's OpenGL context current, the destructor included.
class Renderer {
public:
    // The post-process after the tone map; None writes the tone map straight to the output.
    enum class AntiAliasing : std::uint8_t { None, Fxaa };

    // Scales the HDR target's radiance before the tone map; the environments are authored for it
    // (docs/scene-data.md).
    static constexpr float kExposure = 1.0f;
    // One step of the 8-bit output: the tone map's dither amplitude.
    static constexpr float kOutputStep = 1.0f / 255.0f;
    // Samples of a mean where the number is not given (vantorel-render; the application draws
    // single frames unless --samples asks): the view's 4 x 4 supersample. And the most a mean
    // takes (its half floats stay within a tenth of an 8-bit step up to there).
    static constexpr unsigned kDefaultSamples = 16;
    static constexpr unsigned kMaxSamples = 256;

    Renderer();
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // Builds everything for the given size and target framebuffer; false when any part failed
    // (the failing component has logged why: set-up itself logs an incomplete framebuffer of the
    // frame, kFrameBuffers' entries, and a showcase model that did not load). Called once.
    bool setup(QSize size, GLuint defaultFbo);
    // The state set-up switches on for the life of the context (depth test with GL_LESS, back faces
    // culled, seamless cube maps), which every pass and the lighting precompute rely on.
    static void enableContextState();
    void resize(int width, int height, GLuint defaultFbo);
    // Selects environment 0 or 1 (any non-zero value) and re-runs the lighting precompute.
    bool setEnvironment(std::uint8_t index);
    // Puts `read` in place of environment 0 or 1 and selects it (the precompute re-run). When it
    // cannot be used (a failed read, a cube map OpenGL does not store) the renderer is unchanged
    // and `error` says why; the texture load has logged it.
    bool replaceEnvironment(std::uint8_t index, EnvironmentData read, std::string &error);
    // Puts `import` in the ray pistol's place, as --model does at set-up. When OpenGL cannot hold
    // it the renderer keeps what it drew before, `error` says so and the failing part has logged.
    bool replaceModel(std::unique_ptr<ModelImport> import, std::string &error);
    void render(Camera &camera);

    // render is beginFrame (the output cleared, the camera's matrices taken, the sample counted:
    // sampleCounter), the rows of kFramePasses (FramePasses.h) in order, then endFrame; the
    // benchmark times the rows one by one. A frame whose mean is complete draws only the rows that
    // read it: it shows the mean again.
    void beginFrame(Camera &camera);
    void endFrame();
    // The steps of kFramePasses that are the renderer's own; the others are pass classes below.
    void geometryPass();
    void lightPass();
    void copyDepth();
    // The tone map into the output (a single frame without anti-aliasing), the picture (with it),
    // the mean (a later sample of a resting view) or the picture and the mean (its first sample).
    void tonemap();
    // Whether the frame shows the mean rather than the picture: from its second sample on, and
    // without anti-aliasing from the first.
    bool showsMean() const;

    // The textures and framebuffers behind the lists of FrameTargets.h.
    Texture &target(FrameTarget target);
    const Texture &target(FrameTarget target) const;
    Fbo &framebuffer(FrameBuffer framebuffer);
    // The environment that environmentIndex selects, and its level 0's width.
    const Texture &environment() const;
    int environmentFaceSize() const;

    // The transform that scales the box [modelMin, modelMax] uniformly to the largest size that fits
    // in [boxMin, boxMax] and stands it there: centred across x and z, its bottom on the box's.
    // Axes along which the model is flat do not limit the scale; a point keeps scale 1.
    static glm::mat4 fitInto(const glm::vec3 &modelMin, const glm::vec3 &modelMax, const glm::vec3 &boxMin,
                             const glm::vec3 &boxMax);

    GLuint defaultFbo = 0;
    QSize size{-1, -1};
    std::array<RenderObject, SceneLayout::kGridSize * SceneLayout::kGridSize> sphereGrid; // element 11 * i + j: row i, column j
    RenderObject sphereGold;
    RenderObject sphereIron;
    RenderObject spherePlastic;
    RenderObject cerberus;
    // A user's model in the ray pistol's place (`--model`): read before set-up, so that a file that
    // cannot be used is refused before any window or context; set-up uploads it into `userModel`
    // (and releases the import), which is then drawn where `cerberus` would be, uniformly scaled
    // into the pistol's box (fitInto). `cerberus` is then not loaded.
    std::unique_ptr<ModelImport> modelImport;
    std::unique_ptr<Model> userModel;
    GBuffer gBuffer;
    LightBuffer lightBuffer;
    // The camera's projection, moved by the frame's sub-pixel jitter (none for a first sample).
    glm::mat4 proj{1.0f};
    glm::mat4 view{1.0f};
    glm::vec3 camPos{0.0f};
    // inverse(proj * view), once per frame for both light passes.
    glm::mat4 invViewProj{1.0f};
    Shader dirLightShader;
    Shader tonemapShader;
    Shader combineShader;
    Texture hdrColor;
    Texture hdrDepth;
    Fbo hdrFbo;
    // Environments 0 and 1: cube-map files, or panoramas converted on load (Environment.h).
    static constexpr std::array<const char *, 2> kBuiltInEnvironments{"data/textures/park_cubemap.ktx",
                                                                      "data/textures/sky_night_hdr.dds"};
    std::array<std::string, 2> environmentFiles{kBuiltInEnvironments[0], kBuiltInEnvironments[1]};
    // Read ahead of set-up by whoever checked the files first (the application, before its window
    // opens): set-up uploads these in place of reading environmentFiles again, and frees them.
    std::array<std::optional<EnvironmentData>, 2> environmentReads;
    std::array<Texture, 2> environmentMaps;
    // Their level 0's width, for the sky box's filter.
    std::array<GLint, 2> environmentFaceSizes{};
    Shader skyboxShader;
    DirectionalLight dirLight;
    SkyLight skyLight;
    float maxAnisotropy = 0.0f;
    VertexArrayName fullscreenVao;
    std::uint8_t environmentIndex = 0;
    AntiAliasing antiAliasing = AntiAliasing::Fxaa;
    // Each object at the coarsest level of detail its view allows (LevelOfDetail.h); false draws
    // every mesh whole.
    bool levelOfDetail = true;
    // The frame's view for that choice (beginFrame) and the triangles the geometry pass drew.
    DetailView detailView;
    std::int64_t geometryTriangles = 0;
    // The full-screen passes: each draws with one of the programs above, and the last two with
    // programs of its own.
    DirLightPass dirLightPass;
    CombinePass combinePass;
    SkyboxPass skyboxPass;
    TonemapPass tonemapPass;
    FxaaPass fxaa;
    AccumulationPass accumulation;
    // Frames a resting view averages, each through a sub-pixel jitter of the projection
    // (SampleJitter); 1 draws every frame on its own, as a moving view's.
    unsigned samples = 1;
    // Lighting precomputes run (setEnvironment): each one restarts the mean.
    std::uint32_t environmentRuns = 0;
    SampleCounter sampleCounter;
    // The share of the pixel's width the frame's sample stands for: 1 on its own, 1/sqrt(samples)
    // in a mean, as a pixel of the view supersampled that many times. The specular widening and
    // the sky box's filter are sized by it.
    float sampleFootprint = 1.0f;

private:
    bool setupTargets(int width, int height);
    bool setupScene();
    bool setupModel();
    void viewport() const;
    // What the frame's picture depends on, for sampleCounter.
    SampleCounter::Inputs sampleInputs(const Camera &camera) const;
    // Into the material programs ("sampleFootprint") and the sky box's filter, when it changes.
    void setSampleFootprint(float footprint);

    // A renderer whose set-up failed keeps its partial state for destruction but draws nothing:
    // its render objects may hold no mesh or material.
    bool ready = false;
};
