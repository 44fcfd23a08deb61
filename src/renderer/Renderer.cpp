/*
 * Draws the scene in deferred passes: setup() makes the targets, programs, environment maps and
 * objects, and each render() then prepares the matrices and runs the rows of kFramePasses, which
 * call back into the pass methods here. The passes hand results on through the targets, so their
 * order matters. `sampleCounter` links frames: while its inputs stay the same, successive frames
 * are samples of one running mean, which is shown without redrawing the scene once complete.
 * Set-up and drawing need the OpenGL context current.
 */
#include "renderer/Renderer.h"

#include "assets/Material.h"
#include "assets/MaterialCache.h"
#include "assets/MeshCache.h"
#include "assets/TextureCache.h"
#include "renderer/Environment.h"
#include "renderer/FramePasses.h"
#include "renderer/SampleJitter.h"
#include "renderer/UnitCube.h"
#include "viewport/Camera.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

using namespace texcontainer;

namespace {

constexpr GLfloat kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr GLfloat kFarDepth = 1.0f;

bool createTarget(Texture &texture, int width, int height, Format format)
{
    return texture.createDynamic(width, height, 1, format, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
}

glm::mat4 placed(glm::vec3 position, const float (&axis)[3])
{
    return glm::rotate(glm::translate(glm::mat4(1.0f), position), SceneLayout::kQuarterTurn, glm::make_vec3(axis));
}

glm::mat4 placed(const SceneLayout::Placement &p)
{
    return glm::scale(placed(glm::make_vec3(p.position), p.axis), glm::vec3(p.scale));
}

constexpr const char *kCerberusFile = "data/renderObjects/cerberus.renderObject";

// The world-space box around the box [lo, hi] moved by `transform`.
std::pair<glm::vec3, glm::vec3> transformedBox(const glm::mat4 &transform, const glm::vec3 &lo, const glm::vec3 &hi)
{
    glm::vec3 outLo(INFINITY), outHi(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of `corner` choose low or high for each axis: 5 is binary 101, so hi.x, lo.y,
        // hi.z. All eight are needed because a rotation can make a different corner the extreme.
        const glm::vec3 p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const glm::vec3 moved = glm::vec3(transform * glm::vec4(p, 1.0f));
        outLo = glm::min(outLo, moved);
        outHi = glm::max(outHi, moved);
    }
    return {outLo, outHi};
}

} // namespace

Renderer::Renderer()
{
    TextureCache::create();
    MeshCache::create();
    MaterialCache::create();
    environmentIndex = 0;
}

// The members' destructors run after this body, when the three caches have already been destroyed,
// so they must not reach for them.
Renderer::~Renderer()
{
    fullscreenVao.reset();
    TextureCache::destroy();
    MeshCache::destroy();
    MaterialCache::destroy();
    // The cube's names belong to this context; a later context (a re-created widget) makes its own.
    releaseCube();
    // The members follow in reverse declaration order: sky light first, the grid spheres last.
}

// Each step uses what earlier ones made: programs refer to the targets, and the sky light is
// computed from the first environment map. `ready` is set last, after everything render() needs.
bool Renderer::setup(QSize targetSize, GLuint targetFbo)
{
    defaultFbo = targetFbo;
    size = targetSize;

    enableContextState();
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);

    fullscreenVao = VertexArrayName::generate();
    glBindVertexArray(fullscreenVao);

    if (!setupTargets(size.width(), size.height()))
        return false;
    if (!skyboxPass.createProgram(skyboxShader))
        return false;

    for (int i = 0; i < 2; ++i) {
        // A file read ahead of time is uploaded as it is, and the exchange empties its slot so
        // that the texels are not held afterwards.
        std::optional<EnvironmentData> read = std::exchange(environmentReads[i], std::nullopt);
        if (!(read ? loadEnvironment(environmentMaps[i], std::move(*read), maxAnisotropy)
                   : loadEnvironment(environmentMaps[i], environmentFiles[i].c_str(), maxAnisotropy)))
            return false;
        // Asks the map that loadEnvironment() has left bound on the active unit, so nothing may
        // bind another cube map in between.
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &environmentFaceSizes[i]);
    }

    // `fxaa` keeps the address of `gBuffer.depth`, so that texture has to stay the same object;
    // resize() remakes it in place.
    if (!dirLightPass.createProgram(dirLightShader, gBuffer, skyLight.brdfLut, fullscreenVao)
        || !tonemapPass.createProgram(tonemapShader, hdrColor, fullscreenVao)
        || !combinePass.createProgram(combineShader, gBuffer, lightBuffer, fullscreenVao)
        || !fxaa.createProgram(gBuffer.depth) || !accumulation.createProgram(fullscreenVao))
        return false;

    if (!skyLight.create(environmentMaps[0], fullscreenVao))
        return false;

    if (!setupScene())
        return false;

    skyboxPass.assignUnits();
    dirLightPass.assignUnits();
    combinePass.assignUnits();
    tonemapPass.assignUnits(kExposure, kOutputStep);
    glUseProgram(0);

    dirLight.color = glm::vec3(1.0f, 1.0f, 1.0f);
    dirLight.direction = glm::vec3(0.0f, 0.0f, -1.5f);
    dirLight.intensity = 1.0f;

    ready = true;
    return true;
}

void Renderer::enableContextState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

bool Renderer::setupTargets(int w, int h)
{
    // Creation results are not tested: a failed texture makes the framebuffer incomplete.
    for (std::size_t f = 0; f < kFrameBuffers.size(); ++f) {
        Fbo &fbo = framebuffer(FrameBuffer(f));
        for (std::size_t t = 0; t < kFrameTargets.size(); ++t) {
            // Rows are picked by framebuffer and attached in list order, which numbers the
            // colours: in the G-buffer albedo is 0, normal 1 and matInfo 2. geometryPass() clears
            // them by these numbers.
            const FrameTargetEntry &entry = kFrameTargets[t];
            if (entry.framebuffer != FrameBuffer(f))
                continue;
            Texture &texture = target(FrameTarget(t));
            createTarget(texture, w, h, entry.format);
            if (entry.attachment == FrameTargetEntry::Attachment::Color)
                fbo.attachTexture(&texture);
            else
                fbo.setDepthTexture(&texture);
        }
        if (!fbo.create(kFrameBuffers[f].srgb)) {
            qDebug() << kFrameBuffers[f].failure;
            return false;
        }
    }
    return true;
}

// Casts away only the const that as_const added: this object is not const, so writing through the
// result is defined.
Texture &Renderer::target(FrameTarget t) { return const_cast<Texture &>(std::as_const(*this).target(t)); }

// clang-format off
const Texture &Renderer::target(FrameTarget t) const
{
    switch (t) {
    case FrameTarget::Albedo: return gBuffer.albedo;
    case FrameTarget::Normal: return gBuffer.normal;
    case FrameTarget::MatInfo: return gBuffer.matInfo;
    case FrameTarget::Depth: return gBuffer.depth;
    case FrameTarget::HdrColor: return hdrColor;
    case FrameTarget::HdrDepth: return hdrDepth;
    case FrameTarget::DiffuseLight: return lightBuffer.diffuse;
    case FrameTarget::SpecularLight: return lightBuffer.specular;
    case FrameTarget::Mean: return accumulation.mean;
    case FrameTarget::Picture:
    case FrameTarget::Output: // no texture of ours: not asked for
        break;
    }
    return fxaa.color;
}

Fbo &Renderer::framebuffer(FrameBuffer f)
{
    switch (f) {
    case FrameBuffer::GBuffer: return gBuffer.fbo;
    case FrameBuffer::Hdr: return hdrFbo;
    case FrameBuffer::Light: return lightBuffer.fbo;
    case FrameBuffer::AntiAliasing: break;
    }
    return fxaa.fbo;
}
// clang-format on

bool Renderer::setupScene()
{
    constexpr int n = SceneLayout::kGridSize;
    constexpr double spacing = SceneLayout::kGridSpacing;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const glm::mat4 model = placed(glm::vec3(float(i * spacing), float(j * spacing), 0.0f), SceneLayout::kGridAxis);
            RenderObject &sphere = sphereGrid[n * i + j];
            if (!sphere.load("data/renderObjects/sphere.renderObject", false))
                return false;
            // The first parameter grows with `j`, along y, and the second with `i`, along x. Both
            // run from 0 to (n - 1) / n; an integer division would give 0 throughout.
            sphere.setMaterialParams(float(j) / float(n), float(i) / float(n), {1.0f, 0.0f, 0.0f});
            sphere.model = model;
        }
    }

    // An imported model takes the pistol's place: `cerberus` is then not loaded, and
    // geometryPass() draws `userModel` whenever there is one.
    if (modelImport) {
        if (!setupModel())
            return false;
    } else if (!cerberus.load(kCerberusFile, true)) {
        qDebug() << "Failed to load cerberus render object";
        return false;
    }
    if (!sphereGold.load("data/renderObjects/sphere_gold.renderObject", true)
        || !sphereIron.load("data/renderObjects/sphere_rusted_iron.renderObject", true)
        || !spherePlastic.load("data/renderObjects/sphere_plastic.renderObject", true))
        return false;

    cerberus.model = placed(SceneLayout::kCerberus);
    sphereGold.model = placed(SceneLayout::kSphereGold);
    sphereIron.model = placed(SceneLayout::kSphereIron);
    spherePlastic.model = placed(SceneLayout::kSpherePlastic);
    return true;
}

// Turns `modelImport` into `userModel`, scaled and moved into the pistol's box. On failure
// `modelImport` is kept and `userModel` may be left half made, which replaceModel() clears away.
bool Renderer::setupModel()
{
    // The pistol's box in the world, from its mesh alone: its textures are not needed.
    Mesh *pistol = MeshCache::get(RenderObject::meshFile(kCerberusFile).constData());
    userModel = std::make_unique<Model>();
    if (!pistol || !userModel->create(*modelImport, Material::kMapAnisotropy)) {
        qDebug() << "Failed to load model: " << modelImport->path.c_str();
        return false;
    }
    modelImport.reset();
    const auto [lo, hi] = transformedBox(placed(SceneLayout::kCerberus), glm::make_vec3(pistol->boundsMin.data()),
                                         glm::make_vec3(pistol->boundsMax.data()));
    userModel->model = fitInto(userModel->boundsMin, userModel->boundsMax, lo, hi);
    return true;
}

// Scales evenly by the tightest axis and stands the model on the middle of the box's floor. A
// model from (0, 0, 0) to (2, 4, 1) in a box from (10, 0, 0) to (14, 2, 4) has ratios 2, 0.5 and
// 4, so the scale is 0.5 and its base centre (1, 0, 0.5) goes to (12, 0, 2).
glm::mat4 Renderer::fitInto(const glm::vec3 &modelMin, const glm::vec3 &modelMax, const glm::vec3 &boxMin,
                            const glm::vec3 &boxMax)
{
    const glm::vec3 size = modelMax - modelMin, room = boxMax - boxMin;
    // Flat axes are skipped to avoid dividing by zero; if all three are flat, the scale stays
    // infinite and becomes 1.
    float scale = INFINITY;
    for (int a = 0; a < 3; ++a)
        if (size[a] > 0.0f)
            scale = std::min(scale, room[a] / size[a]);
    if (!std::isfinite(scale))
        scale = 1.0f;
    const glm::vec3 anchor(0.5f * (modelMin.x + modelMax.x), modelMin.y, 0.5f * (modelMin.z + modelMax.z));
    const glm::vec3 target(0.5f * (boxMin.x + boxMax.x), boxMin.y, 0.5f * (boxMin.z + boxMax.z));
    return glm::scale(glm::translate(glm::mat4(1.0f), target), glm::vec3(scale)) * glm::translate(glm::mat4(1.0f), -anchor);
}

void Renderer::resize(int width, int height, GLuint targetFbo)
{
    defaultFbo = targetFbo;
    size = QSize(width, height);

    for (std::size_t f = 0; f < kFrameBuffers.size(); ++f) {
        for (std::size_t t = 0; t < kFrameTargets.size(); ++t)
            if (kFrameTargets[t].framebuffer == FrameBuffer(f))
                target(FrameTarget(t)).resize(width, height);
        // Comes after the framebuffer's textures, since it has to take up the ones just remade.
        framebuffer(FrameBuffer(f)).resize();
    }
    // The mean's texture is a new one.
    sampleCounter.restart();
}

bool Renderer::setEnvironment(std::uint8_t index)
{
    environmentIndex = index;
    // Counted on every call, because replacing the map in the current slot leaves the index as it
    // was; the count is what makes the sample inputs differ.
    ++environmentRuns;
    if (!ready)
        return false;
    return skyLight.precompute(environmentMaps[index != 0 ? 1 : 0]);
}

bool Renderer::replaceEnvironment(std::uint8_t index, EnvironmentData read, std::string &error)
{
    const std::size_t slot = index != 0 ? 1 : 0;
    if (!ready) {
        error = "the scene is not set up";
        return false;
    }
    // Loaded beside the old map, so that a failed load leaves the slot, its path and its face size
    // as they were. The path is copied out because `read` is moved from.
    Texture candidate;
    const std::string path = read.path;
    if (!loadEnvironment(candidate, std::move(read), maxAnisotropy)) {
        error = candidate.loadError;
        return false;
    }
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &environmentFaceSizes[slot]);
    environmentMaps[slot] = std::move(candidate); // deletes the old map's name
    environmentFiles[slot] = path;
    return setEnvironment(std::uint8_t(slot));
}

bool Renderer::replaceModel(std::unique_ptr<ModelImport> import, std::string &error)
{
    if (!ready) {
        error = "the scene is not set up";
        return false;
    }
    // setupModel() overwrites `userModel`, so the old model is held here: a failure puts it back,
    // and success deletes it on return.
    std::unique_ptr<Model> previous = std::move(userModel);
    modelImport = std::move(import);
    if (!setupModel()) {
        modelImport.reset();
        userModel = std::move(previous); // the partial model's names go with it
        error = "its textures or programs could not be made";
        return false;
    }
    return true;
}

void Renderer::viewport() const { glViewport(0, 0, size.width(), size.height()); }

const Texture &Renderer::environment() const { return environmentMaps[environmentIndex != 0 ? 1 : 0]; }

int Renderer::environmentFaceSize() const { return environmentFaceSizes[environmentIndex != 0 ? 1 : 0]; }

void Renderer::render(Camera &camera)
{
    if (!ready)
        return;

    beginFrame(camera);
    // Nothing the picture depends on changed since the mean was completed: it is shown again.
    const bool held = sampleCounter.held();
    for (const FramePass &pass : kFramePasses)
        if (!held || pass.inputs.contains(FrameTarget::Mean))
            pass.draw(*this);
    endFrame();
}

// What the running mean depends on: a value absent here can change without restarting the mean.
// The camera's own projection is taken, not `proj`, whose jitter would make each sample look like
// a new view. `view` has to be set beforehand.
SampleCounter::Inputs Renderer::sampleInputs(const Camera &camera) const
{
    SampleCounter::Inputs inputs;
    inputs.view = view;
    inputs.projection = camera.projection;
    inputs.width = size.width();
    inputs.height = size.height();
    inputs.environmentRuns = environmentRuns;
    inputs.environment = environmentIndex;
    inputs.antiAliasing = std::uint8_t(antiAliasing);
    inputs.lightDirection = dirLight.direction;
    inputs.lightColor = dirLight.color;
    inputs.lightIntensity = dirLight.intensity;
    inputs.samples = samples;
    return inputs;
}

void Renderer::beginFrame(Camera &camera)
{
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo);
    glClearDepth(1.0);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    // The depth is cleared for FxaaPass too, which writes its edge marks there and tests for
    // equality with them.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);

    view = camera.viewMatrix();
    camPos = glm::vec3(camera.position.x(), camera.position.y(), camera.position.z());
    const unsigned sample = sampleCounter.advance(sampleInputs(camera));
    // With 16 samples the footprint is 1 / sqrt(16) = 0.25 from the second sample on; the first
    // keeps the whole pixel, as it may be shown by itself.
    setSampleFootprint(sample > 1 ? float(1.0 / std::sqrt(double(samples))) : 1.0f);
    proj = camera.projection;
    if (sample > 1) {
        // The whole image moved by the sample's offset: NDC spans 2 across the viewport.
        const glm::dvec2 offset = SampleJitter::offset(sample - 1, samples);
        // The offset is in pixels: 0.25 of a pixel at a width of 1280 is 2 * 0.25 / 1280, about
        // 0.0004 in NDC.
        const glm::vec3 shift(float(2.0 * offset.x / size.width()), float(2.0 * offset.y / size.height()), 0.0f);
        // Multiplied on the left, the shift acts in clip space and is scaled by w, so after the
        // divide the picture moves by the same amount at every depth.
        proj = glm::translate(glm::mat4(1.0f), shift) * camera.projection;
    }
    // Taken from the jittered `proj`, so that the light passes undo the same projection that wrote
    // the depth.
    invViewProj = glm::inverse(proj * view);
    // The meshes keep the pixel's levels in a mean too: the sample's (at sqrt(N) times the size)
    // made each later sample cost 1.25 times a frame at 1280 x 720 (docs/post-processing.md).
    detailView = {view, proj, size.width(), size.height()};
}

void Renderer::setSampleFootprint(float footprint)
{
    if (footprint == sampleFootprint)
        return;
    sampleFootprint = footprint;
    // The material maps keep the pixel's levels: their bias to the sample's (-2 for 16) made each
    // later sample cost 1.9 times a frame (llvmpipe's anisotropic reads of finer levels) for
    // likeness that 1280 x 720 does not measure (docs/post-processing.md).
    const auto set = [footprint](Shader &program) {
        if (program.program == 0)
            return;
        glUseProgram(program.program);
        program.setFloat("sampleFootprint", footprint);
    };
    for (RenderObject &sphere : sphereGrid)
        if (sphere.material && sphere.material->shader)
            set(*sphere.material->shader);
    for (RenderObject *object : {&cerberus, &sphereGold, &sphereIron, &spherePlastic})
        if (object->material && object->material->shader)
            set(*object->material->shader);
    if (userModel) {
        set(userModel->opaqueShader);
        set(userModel->maskShader);
    }
    skyboxPass.setSampleFootprint(footprint);
}

void Renderer::geometryPass()
{
    gBuffer.fbo.bind();
    viewport();
    glClearBufferfv(GL_COLOR, 0, kZero);
    glClearBufferfv(GL_COLOR, 1, kZero);
    glClearBufferfv(GL_COLOR, 2, kZero);
    glClearBufferfv(GL_DEPTH, 0, &kFarDepth);

    const float *p = glm::value_ptr(proj), *v = glm::value_ptr(view);
    const DetailView *detail = levelOfDetail ? &detailView : nullptr;
    // Summed afresh in each geometry pass; a held frame skips the pass and keeps the last count.
    geometryTriangles = 0;
    for (RenderObject &sphere : sphereGrid)
        geometryTriangles += sphere.draw(p, v, detail);
    geometryTriangles += userModel ? userModel->draw(p, v, detail) : cerberus.draw(p, v, detail);
    for (RenderObject *object : {&sphereGold, &sphereIron, &spherePlastic})
        geometryTriangles += object->draw(p, v, detail);
}

void Renderer::lightPass()
{
    dirLightPass.draw(lightBuffer.fbo, size.width(), size.height(), dirLight, camPos, invViewProj);

    // Adds the sky light to the directional light already in the targets. SkyLight::render is
    // handed no framebuffer, so the directional pass has to come first.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    skyLight.render(gBuffer, glm::value_ptr(camPos), glm::value_ptr(invViewProj));
    glDepthFunc(GL_LESS);
    // Left on, blending would make the combine pass add to the HDR target instead of replacing it.
    glDisable(GL_BLEND);
}

void Renderer::copyDepth()
{
    // Where no object was drawn the copied depth is 1.0, which is where the sky box shows.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gBuffer.fbo.id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdrFbo.id);
    // A depth blit needs nearest filtering and the same depth format on both sides, which the
    // target list gives as D24 for both. The sky box is then tested against this copy.
    glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
}

// Chooses between the last two passes. With 16 samples and FXAA, the first sample shows the
// filtered picture and later ones the mean; without FXAA the mean is shown from the first. With
// one sample the output comes from FXAA or straight from the tone map.
bool Renderer::showsMean() const
{
    return samples > 1 && (sampleCounter.sample > 1 || antiAliasing == AntiAliasing::None);
}

void Renderer::tonemap()
{
    const bool antiAliased = antiAliasing == AntiAliasing::Fxaa;
    if (samples <= 1 && !antiAliased) {
        tonemapPass.draw(defaultFbo, size.width(), size.height());
        return;
    }
    // Drawn alone (a test's own HDR image) the tone map counts as a first sample.
    const unsigned sample = samples > 1 ? std::max(sampleCounter.sample, 1u) : 0u;
    // The flag is true just where the FXAA pass will read the picture. One sample with FXAA passes
    // true and 0; 16 samples with FXAA pass true and 1, then false and 2, 3 and on.
    accumulation.beginSample(fxaa.fbo, antiAliased && sample <= 1, sample);
    tonemapPass.draw(fxaa.fbo.id, size.width(), size.height());
    accumulation.endSample();
}

void Renderer::endFrame()
{
    // The state on return is the state on entry, whichever pass drew the output.
    glUseProgram(tonemapShader.program);
    glActiveTexture(GL_TEXTURE0);
}
