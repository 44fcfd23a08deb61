#include "renderer/Renderer.h"

#include "assets/MaterialCache.h"
#include "assets/MeshCache.h"
#include "assets/TextureCache.h"
#include "renderer/Environment.h"
#include "renderer/MatrixColumns.h"
#include "renderer/UnitCube.h"
#include "viewport/Camera.h"

#include <QDebug>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

using namespace texcontainer;

namespace {

constexpr float kClearColor[4] = {0.196078f, 0.6f, 0.8f, 0.0f};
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

} // namespace

Renderer::Renderer()
{
    TextureCache::create();
    MeshCache::create();
    MaterialCache::create();
    environmentIndex = 0;
}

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
    if (!skyboxShader.create("data/shaders/skybox.vert", "data/shaders/skybox.frag", nullptr))
        return false;
    // Clamped like the captures' reads of the environment; its min filter follows the view (skyboxPass).
    skyboxSampler = SkyLight::createCaptureSampler();

    for (int i = 0; i < 2; ++i) {
        if (!loadEnvironment(environmentMaps[i], environmentFiles[i].c_str(), maxAnisotropy))
            return false;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &environmentFaceSizes[i]);
    }

    if (!dirLightShader.create("data/shaders/postfx.vert", "data/shaders/dirLight.frag", nullptr)
        || !tonemapShader.create("data/shaders/postfx.vert", "data/shaders/tonemap.frag", nullptr)
        || !combineShader.create("data/shaders/postfx.vert", "data/shaders/combine.frag", nullptr)
        || !fxaa.createProgram(gBuffer.depth))
        return false;

    if (!skyLight.create(environmentMaps[0], fullscreenVao))
        return false;

    if (!setupScene())
        return false;

    glUseProgram(skyboxShader.program);
    assignTextureUnits(skyboxShader, skyboxInputs());
    glUseProgram(dirLightShader.program);
    assignTextureUnits(dirLightShader, dirLightInputs());
    glUseProgram(combineShader.program);
    assignTextureUnits(combineShader, combineInputs());
    glUseProgram(tonemapShader.program);
    assignTextureUnits(tonemapShader, tonemapInputs());
    tonemapShader.setFloat("exposure", kExposure);
    tonemapShader.setFloat("ditherStep", kOutputStep);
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
    createTarget(gBuffer.albedo, w, h, FORMAT_RGBA8_SRGB_PACK8);
    createTarget(gBuffer.normal, w, h, FORMAT_RGBA16_SFLOAT_PACK16);
    createTarget(gBuffer.matInfo, w, h, FORMAT_RGBA8_UNORM_PACK8);
    createTarget(gBuffer.depth, w, h, FORMAT_D24_UNORM_PACK32);
    gBuffer.fbo.attachTexture(&gBuffer.albedo);
    gBuffer.fbo.attachTexture(&gBuffer.normal);
    gBuffer.fbo.attachTexture(&gBuffer.matInfo);
    gBuffer.fbo.setDepthTexture(&gBuffer.depth);
    if (!gBuffer.fbo.create(true)) {
        qDebug() << "GBuffer creation failed";
        return false;
    }

    createTarget(hdrColor, w, h, FORMAT_RGBA16_SFLOAT_PACK16);
    createTarget(hdrDepth, w, h, FORMAT_D24_UNORM_PACK32);
    hdrFbo.attachTexture(&hdrColor);
    hdrFbo.setDepthTexture(&hdrDepth);
    if (!hdrFbo.create(false)) {
        qDebug() << "HDR render target creation failed";
        return false;
    }

    createTarget(lightBuffer.diffuse, w, h, FORMAT_RG11B10_UFLOAT_PACK32);
    createTarget(lightBuffer.specular, w, h, FORMAT_RG11B10_UFLOAT_PACK32);
    lightBuffer.fbo.attachTexture(&lightBuffer.diffuse);
    lightBuffer.fbo.attachTexture(&lightBuffer.specular);
    if (!lightBuffer.fbo.create(false)) {
        qDebug() << "light buffer target creation failed";
        return false;
    }

    if (!fxaa.createTarget(w, h)) {
        qDebug() << "anti-aliasing target creation failed";
        return false;
    }
    return true;
}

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
            sphere.setMaterialParams(float(j) / float(n), float(i) / float(n), {1.0f, 0.0f, 0.0f});
            sphere.model = columns(model);
        }
    }

    if (!cerberus.load("data/renderObjects/cerberus.renderObject", true)) {
        qDebug() << "Failed to load cerberus render object";
        return false;
    }
    if (!sphereGold.load("data/renderObjects/sphere_gold.renderObject", true)
        || !sphereIron.load("data/renderObjects/sphere_rusted_iron.renderObject", true)
        || !spherePlastic.load("data/renderObjects/sphere_plastic.renderObject", true))
        return false;

    cerberus.model = columns(placed(SceneLayout::kCerberus));
    sphereGold.model = columns(placed(SceneLayout::kSphereGold));
    sphereIron.model = columns(placed(SceneLayout::kSphereIron));
    spherePlastic.model = columns(placed(SceneLayout::kSpherePlastic));
    return true;
}

void Renderer::resize(int width, int height, GLuint targetFbo)
{
    defaultFbo = targetFbo;
    size = QSize(width, height);

    gBuffer.albedo.resize(width, height);
    gBuffer.normal.resize(width, height);
    gBuffer.matInfo.resize(width, height);
    gBuffer.depth.resize(width, height);
    gBuffer.fbo.resize();

    lightBuffer.diffuse.resize(width, height);
    lightBuffer.specular.resize(width, height);
    lightBuffer.fbo.resize();

    hdrColor.resize(width, height);
    hdrDepth.resize(width, height);
    hdrFbo.resize();

    fxaa.resize(width, height);
}

bool Renderer::setEnvironment(std::uint8_t index)
{
    environmentIndex = index;
    if (!ready)
        return false;
    return skyLight.precompute(environmentMaps[index != 0 ? 1 : 0]);
}

void Renderer::viewport() const { glViewport(0, 0, size.width(), size.height()); }

std::array<TextureInput, 1> Renderer::skyboxInputs() const
{
    return {{{"colorTex", &environmentMaps[environmentIndex != 0 ? 1 : 0]}}};
}

std::array<TextureInput, 3> Renderer::dirLightInputs() const
{
    return {{{"normal", &gBuffer.normal}, {"matInfo", &gBuffer.matInfo}, {"depth", &gBuffer.depth}}};
}

std::array<TextureInput, 6> Renderer::combineInputs() const
{
    return {{{"albedo", &gBuffer.albedo},
             {"normal", &gBuffer.normal},
             {"matInfo", &gBuffer.matInfo},
             {"depth", &gBuffer.depth},
             {"diffuseLight", &lightBuffer.diffuse},
             {"specularLight", &lightBuffer.specular}}};
}

std::array<TextureInput, 1> Renderer::tonemapInputs() const { return {{{"colorTex", &hdrColor}}}; }

const std::array<Renderer::Step, 6> Renderer::kFrameSteps{&Renderer::geometryPass, &Renderer::lightPass,
                                                          &Renderer::combinePass,  &Renderer::copyDepth,
                                                          &Renderer::skyboxPass,   &Renderer::tonemapPass};

void Renderer::render(Camera &camera)
{
    if (!ready)
        return;

    beginFrame(camera);
    for (Step step : kFrameSteps)
        (this->*step)();
}

void Renderer::beginFrame(Camera &camera)
{
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo);
    glClearDepth(1.0);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(fullscreenVao);

    proj = camera.projection;
    view = camera.viewMatrix();
    camPos = glm::vec3(camera.position.x(), camera.position.y(), camera.position.z());
    invViewProj = glm::inverse(proj * view);
}

void Renderer::geometryPass()
{
    gBuffer.fbo.bind();
    viewport();
    glClearBufferfv(GL_COLOR, 0, kZero);
    glClearBufferfv(GL_COLOR, 1, kZero);
    glClearBufferfv(GL_COLOR, 2, kZero);
    glClearBufferfv(GL_DEPTH, 0, &kFarDepth);

    for (RenderObject &sphere : sphereGrid)
        sphere.draw(glm::value_ptr(proj), glm::value_ptr(view));
    cerberus.draw(glm::value_ptr(proj), glm::value_ptr(view));
    sphereGold.draw(glm::value_ptr(proj), glm::value_ptr(view));
    sphereIron.draw(glm::value_ptr(proj), glm::value_ptr(view));
    spherePlastic.draw(glm::value_ptr(proj), glm::value_ptr(view));
}

void Renderer::lightPass()
{
    lightBuffer.fbo.bind();
    viewport();
    glClearDepth(1.0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glUseProgram(dirLightShader.program);
    dirLightShader.setVec3("lightDir", glm::value_ptr(dirLight.direction));
    dirLightShader.setVec3("lightColor", glm::value_ptr(dirLight.color));
    dirLightShader.setFloat("lightIntensity", dirLight.intensity);
    dirLightShader.setVec3("camPos", glm::value_ptr(camPos));
    dirLightShader.setMat4("invViewProj", glm::value_ptr(invViewProj));

    bindTextureInputs(dirLightInputs());

    // No blending: the directional light replaces the cleared values.
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    skyLight.render(gBuffer, glm::value_ptr(camPos), glm::value_ptr(invViewProj));
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

void Renderer::combinePass()
{
    hdrFbo.bind();
    viewport();
    glClearDepth(1.0);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    bindTextureInputs(combineInputs());
    glUseProgram(combineShader.program);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::copyDepth()
{
    // Where no object was drawn the copied depth is 1.0, which is where the sky box shows.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gBuffer.fbo.id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdrFbo.id);
    glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
}

void Renderer::skyboxPass()
{
    hdrFbo.bind();
    viewport();

    glm::mat4 skyView = view;
    skyView[0][3] = skyView[1][3] = skyView[2][3] = 0.0f;
    skyView[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);

    glUseProgram(skyboxShader.program);
    skyboxShader.setMat4("model", glm::value_ptr(view));
    skyboxShader.setMat4("proj", glm::value_ptr(proj));
    skyboxShader.setMat4("view", glm::value_ptr(skyView));

    bindTextureInputs(skyboxInputs());
    // Set only when it changes (a resize, the other environment, another field of view).
    const GLenum minFilter = skyboxMinFilter(environmentFaceSizes[environmentIndex != 0 ? 1 : 0], size.height(), proj);
    if (minFilter != skyboxFilter) {
        glSamplerParameteri(skyboxSampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
        skyboxFilter = minFilter;
    }

    // The cube is written at depth 1.0 and seen from inside: LEQUAL against the copied depth, front faces culled.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_FRONT);
    glBindSampler(0, skyboxSampler);
    drawCube();
    glBindSampler(0, 0);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
}

GLenum Renderer::skyboxMinFilter(int faceSize, int viewHeight, const glm::mat4 &projection)
{
    // The view's largest pixel is at its centre: 2 / (projection[1][1] * height) radians across
    // (square pixels). A face of n texels spans 2 in face coordinates; at a face's corner, where a
    // texel spans the smallest angle, one radian along an edge's direction crosses 3 / sqrt(2) of
    // them, so n * 3 / (2 sqrt(2)) texels.
    const double pixel = 2.0 / (double(projection[1][1]) * double(viewHeight));
    const double texelsPerRadian = double(faceSize) * 3.0 / (2.0 * std::sqrt(2.0));
    return pixel * texelsPerRadian > 1.0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

void Renderer::tonemapPass()
{
    // With anti-aliasing the tone map writes the pass's target, which the pass copies to the output
    // and then filters where it finds edges.
    const bool antiAliased = antiAliasing == AntiAliasing::Fxaa;
    glBindFramebuffer(GL_FRAMEBUFFER, antiAliased ? fxaa.fbo.id : defaultFbo);
    viewport();
    bindTextureInputs(tonemapInputs());
    glUseProgram(tonemapShader.program);
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    if (antiAliased) {
        fxaa.draw(defaultFbo, size.width(), size.height());
        // The frame returns with the tone map's program current, whichever pass drew last.
        glUseProgram(tonemapShader.program);
    }
    glActiveTexture(GL_TEXTURE0);
}
