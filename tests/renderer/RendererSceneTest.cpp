// The renderer with the real scene data: placement, targets and what a frame puts on screen.
#include "CubeSampler.h"
#include "SceneFixture.h"
#include "renderer/CubeMapUpload.h"

#include "assets/Material.h"
#include "assets/Mesh.h"
#include "gpu/TextureReadback.h"
#include "support/GlContextTest.h"
#include "texcontainer/Loader.h"

#include <QImage>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <cstring>

namespace {

using namespace texcontainer;
using vantorel::test::halfToFloat;
using vantorel::test::sampleCube;

// Odd sizes put the centre pixel exactly on the view axis.
class RendererScene : public vantorel::test::SceneFixture<161, 91> {
protected:
    void TearDown() override
    {
        scene->setPose(SceneLayout::kStartPosition, 0, 0);
        if (scene->renderer.environmentIndex != 0)
            scene->renderer.setEnvironment(0);
    }

    static glm::vec3 hdrPixel(int x, int y)
    {
        const TextureData hdr = scene->hdrImage();
        const auto *h = reinterpret_cast<const unsigned short *>(hdr.data(0, 0, 0))
            + (std::size_t(y) * hdr.extent(0).x + std::size_t(x)) * 4;
        return {halfToFloat(h[0]), halfToFloat(h[1]), halfToFloat(h[2])};
    }

    static TextureData loadEnvironment(const char *path)
    {
        return loadFile(path);
    }
};

glm::vec3 translationOf(const glm::mat4 &m) { return glm::vec3(m[3]); }

// A user's model in the pistol's box: scaled uniformly to the largest size that fits, centred across
// x and z, standing on the box's bottom; an axis along which it is flat does not limit the scale, a
// point keeps scale 1.
TEST(ModelPlacement, FitsUniformlyIntoTheBoxStandingOnItsBottom)
{
    const glm::vec3 boxMin(-10.0f, -5.0f, -1.0f), boxMax(-2.0f, -1.0f, 1.0f);
    struct Case {
        const char *what;
        glm::vec3 modelMin, modelMax, placedMin, placedMax;
    };
    const Case cases[] = {
        {"depth limits", {0, 0, 0}, {2, 1, 1}, {-8, -5, -1}, {-4, -3, 1}},
        {"height limits", {0, 0, 0}, {1, 4, 0.5f}, {-6.5f, -5, -0.25f}, {-5.5f, -1, 0.25f}},
        {"flat in y", {0, 3, 0}, {4, 3, 2}, {-8, -5, -1}, {-4, -5, 1}},
        {"a point", {1, 1, 1}, {1, 1, 1}, {-6, -5, 0}, {-6, -5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const glm::mat4 fit = Renderer::fitInto(c.modelMin, c.modelMax, boxMin, boxMax);
        const glm::vec3 lo = glm::vec3(fit * glm::vec4(c.modelMin, 1.0f)), hi = glm::vec3(fit * glm::vec4(c.modelMax, 1.0f));
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], c.placedMin[a], 1e-5f) << "axis " << a;
            EXPECT_NEAR(hi[a], c.placedMax[a], 1e-5f) << "axis " << a;
        }
        EXPECT_FLOAT_EQ(fit[0][0], fit[1][1]); // uniform
        EXPECT_FLOAT_EQ(fit[1][1], fit[2][2]);
    }
}

TEST_F(RendererScene, GridPlacementAndMaterialParameters)
{
    struct Expect {
        int index;
        glm::vec3 position;
        float roughness, metallic;
    };
    const Expect cases[] = {
        {0, {0, 0, 0}, 0.0f, 0.0f},
        {10, {0, 22, 0}, 10.0f / 11.0f, 0.0f},
        {11 * 4 + 7, {float(4 * 2.2), float(7 * 2.2), 0}, 7.0f / 11.0f, 4.0f / 11.0f},
        {120, {22, 22, 0}, 10.0f / 11.0f, 10.0f / 11.0f},
    };
    for (const Expect &e : cases) {
        const RenderObject &sphere = scene->renderer.sphereGrid[std::size_t(e.index)];
        SCOPED_TRACE(e.index);
        EXPECT_EQ(translationOf(sphere.model), e.position);
        // A quarter turn about +Y by the float 1.5708: x goes to -z.
        EXPECT_FLOAT_EQ(sphere.model[0][0], std::cos(1.5708f));
        EXPECT_FLOAT_EQ(sphere.model[0][2], -std::sin(1.5708f));
        ASSERT_NE(sphere.material, nullptr);
        EXPECT_FALSE(sphere.sharedMaterial);
        EXPECT_EQ(sphere.material->roughness, e.roughness);
        EXPECT_EQ(sphere.material->metallic, e.metallic);
        EXPECT_EQ(sphere.material->albedoColor, (std::array<float, 3>{1, 0, 0}));
    }
    // Private materials: one each, each with its own program.
    EXPECT_NE(scene->renderer.sphereGrid[0].material, scene->renderer.sphereGrid[1].material);
    EXPECT_EQ(scene->renderer.sphereGrid[0].mesh, scene->renderer.sphereGrid[1].mesh);
}

TEST_F(RendererScene, ShowcaseObjects)
{
    Renderer &r = scene->renderer;
    const glm::mat4 cerberus = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1), glm::vec3(-15, 0, 0)), 1.5708f, glm::vec3(0, 1, 0)), glm::vec3(0.25f));
    EXPECT_EQ(0, std::memcmp(glm::value_ptr(r.cerberus.model), glm::value_ptr(cerberus), 64));
    EXPECT_EQ(translationOf(r.sphereGold.model), glm::vec3(-4, 0, 0));
    EXPECT_EQ(translationOf(r.sphereIron.model), glm::vec3(-8, 0, 0));
    EXPECT_EQ(translationOf(r.spherePlastic.model), glm::vec3(-8, 3, 0));
    EXPECT_FLOAT_EQ(r.sphereGold.model[1][1], std::cos(1.5708f)); // about +X: y goes to z
    for (const RenderObject *o : {&r.cerberus, &r.sphereGold, &r.sphereIron, &r.spherePlastic}) {
        EXPECT_TRUE(o->sharedMaterial);
        ASSERT_NE(o->material, nullptr);
        EXPECT_TRUE(o->material->textured);
    }
    EXPECT_EQ(r.dirLight.direction, glm::vec3(0, 0, -1.5f));
    EXPECT_EQ(r.dirLight.color, glm::vec3(1, 1, 1));
    EXPECT_EQ(r.dirLight.intensity, 1.0f);
}

TEST_F(RendererScene, TargetsFormatsAndAttachments)
{
    Renderer &r = scene->renderer;
    struct Row {
        const Texture *texture;
        GLenum internalFormat;
        GLuint fbo;
        GLenum attachment;
    };
    const Row rows[] = {
        {&r.gBuffer.albedo, GL_SRGB8_ALPHA8, r.gBuffer.fbo.id, GL_COLOR_ATTACHMENT0},
        {&r.gBuffer.normal, GL_RGBA16F, r.gBuffer.fbo.id, GL_COLOR_ATTACHMENT1},
        {&r.gBuffer.matInfo, GL_RGBA8, r.gBuffer.fbo.id, GL_COLOR_ATTACHMENT2},
        {&r.gBuffer.depth, GL_DEPTH_COMPONENT24, r.gBuffer.fbo.id, GL_DEPTH_ATTACHMENT},
        {&r.hdrColor, GL_RGBA16F, r.hdrFbo.id, GL_COLOR_ATTACHMENT0},
        {&r.hdrDepth, GL_DEPTH_COMPONENT24, r.hdrFbo.id, GL_DEPTH_ATTACHMENT},
        {&r.lightBuffer.diffuse, GL_R11F_G11F_B10F, r.lightBuffer.fbo.id, GL_COLOR_ATTACHMENT0},
        {&r.lightBuffer.specular, GL_R11F_G11F_B10F, r.lightBuffer.fbo.id, GL_COLOR_ATTACHMENT1},
        {&r.fxaa.color, GL_RGBA8, r.fxaa.fbo.id, GL_COLOR_ATTACHMENT0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.internalFormat);
        GLint format = 0, width = 0, height = 0, immutable = 0, filter = 0;
        glBindTexture(GL_TEXTURE_2D, row.texture->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        EXPECT_EQ(GLenum(format), row.internalFormat);
        EXPECT_EQ(width, 161);
        EXPECT_EQ(height, 91);
        EXPECT_EQ(immutable, GL_TRUE);
        EXPECT_EQ(filter, GL_NEAREST);

        GLint attached = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, row.fbo);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, row.attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &attached);
        EXPECT_EQ(GLuint(attached), row.texture->id);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    GLint none = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, r.lightBuffer.fbo.id);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &none);
    EXPECT_EQ(none, GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
}

TEST_F(RendererScene, EmptyPixelsShowTheSelectedEnvironment)
{
    const struct {
        std::uint8_t environment;
        const char *file;
    } cases[] = {{0, "data/textures/park_cubemap.ktx"}, {1, "data/textures/sky_night_hdr.dds"}, {0, "data/textures/park_cubemap.ktx"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const TextureData environment = loadEnvironment(c.file);
        ASSERT_FALSE(environment.empty());
        scene->renderer.setEnvironment(c.environment);
        // Turned around and tilted up: nothing of the scene is in view.
        scene->setPose(SceneLayout::kStartPosition, 180, 20);
        scene->drawFrame(); // the first frame after the switch already shows it
        const glm::vec3 expected = sampleCube(environment, glm::vec3(0, std::sin(glm::radians(20.0f)),
                                                                      std::cos(glm::radians(20.0f))));
        const glm::vec3 got = hdrPixel(80, 45);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], expected[i], 0.01f * expected[i] + 1e-3f) << "channel " << i;
    }
}

// The maps after a switch are those of the environment switched to, byte for byte as a sky light
// made from it alone has them, and not those of the other one.
TEST_F(RendererScene, EnvironmentSwitchPrecomputesFromTheSelectedEnvironment)
{
    Renderer &r = scene->renderer;
    std::vector<std::vector<std::uint8_t>> alone;
    for (const Texture &environment : r.environmentMaps) {
        SkyLight skyLight;
        ASSERT_TRUE(skyLight.create(environment, r.fullscreenVao));
        alone.push_back(vantorel::test::ibl::skyLightMapBytes(skyLight));
    }
    ASSERT_FALSE(alone[0] == alone[1]);
    for (std::uint8_t index : {1, 0, 1}) {
        r.setEnvironment(index);
        EXPECT_TRUE(vantorel::test::ibl::skyLightMapBytes(r.skyLight) == alone[index]) << "environment " << int(index);
    }
}

// Read in bands of rows (one row, three rows, a band that does not divide the height, all at once),
// the HDR image is the whole target, byte for byte.
TEST_F(RendererScene, HdrImageReadInBandsIsTheWholeTarget)
{
    scene->drawFrame();
    const Renderer &r = scene->renderer;
    const TextureData whole = readTexture(r.hdrColor, FORMAT_RGBA16_SFLOAT_PACK16);
    const std::size_t rowBytes = std::size_t(r.size.width()) * 8;
    for (const std::size_t band : {std::size_t(1), rowBytes * 3, rowBytes * 40 + 5, SceneCapture::kReadBackBandBytes}) {
        SCOPED_TRACE(band);
        const TextureData hdr = scene->hdrImage(band);
        ASSERT_EQ(hdr.size(), whole.size());
        EXPECT_EQ(std::memcmp(hdr.data(), whole.data(), whole.size()), 0);
    }
}

TEST_F(RendererScene, CoveredPixelsShowTheLitSurfaceNotTheSky)
{
    scene->drawFrame();
    Renderer &r = scene->renderer;
    const std::vector<float> depth = readTextureFloats(r.gBuffer.depth, FORMAT_D32_SFLOAT_PACK32);
    const std::vector<float> albedo = readTextureFloats(r.gBuffer.albedo, FORMAT_RGBA32_SFLOAT_PACK32);
    const std::vector<float> diffuse = readTextureFloats(r.lightBuffer.diffuse, FORMAT_RGB32_SFLOAT_PACK32);
    const std::vector<float> specular = readTextureFloats(r.lightBuffer.specular, FORMAT_RGB32_SFLOAT_PACK32);
    const TextureData hdr = scene->hdrImage();
    const auto *h = reinterpret_cast<const unsigned short *>(hdr.data(0, 0, 0));

    int covered = 0, empty = 0;
    for (std::size_t p = 0; p < depth.size(); ++p) {
        if (depth[p] >= 1.0f) {
            ++empty;
            continue;
        }
        ++covered;
        for (std::size_t c = 0; c < 3; ++c) {
            // The albedo comes back sRGB-encoded, as stored; the combine pass sampled it linear.
            const float encoded = albedo[p * 4 + c];
            const float linear = encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
            const float expected = linear * diffuse[p * 3 + c] + specular[p * 3 + c];
            ASSERT_NEAR(halfToFloat(h[p * 4 + c]), expected, 0.002f + 0.002f * expected) << "pixel " << p;
        }
    }
    // The default view holds both spheres and sky.
    EXPECT_GT(covered, 1000);
    EXPECT_GT(empty, 1000);
}

TEST_F(RendererScene, FrameUniforms)
{
    Renderer &r = scene->renderer;
    scene->camera.orientation = QQuaternion();
    scene->camera.setPosition(QVector3D(0, 0, 0));
    scene->drawFrame();

    const GLuint program = r.dirLightShader.program;
    const auto uniform = [program](const char *name, int count) {
        std::vector<float> v(static_cast<std::size_t>(count));
        glGetUniformfv(program, glGetUniformLocation(program, name), v.data());
        return v;
    };
    const std::vector<float> inv = uniform("invViewProj", 16);
    const glm::mat4 expected = glm::inverse(r.proj);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inv[std::size_t(i)], glm::value_ptr(expected)[i], 1e-4f * std::abs(glm::value_ptr(expected)[i]) + 1e-6f);
    EXPECT_EQ(uniform("lightDir", 3), (std::vector<float>{0, 0, -1.5f}));
    EXPECT_EQ(uniform("lightColor", 3), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(uniform("lightIntensity", 1), (std::vector<float>{1}));
    EXPECT_EQ(uniform("camPos", 3), (std::vector<float>{0, 0, 0}));
}

// The state on return is the state on entry, whichever pass draws the output last: a single
// frame, or a resting view's first sample, a later one and a frame that only shows the mean.
TEST_F(RendererScene, StateOnReturnIsTheStateOnEntry)
{
    Renderer &r = scene->renderer;
    struct Frame {
        unsigned samples;
        const char *name;
    };
    const Frame frames[] = {{1, "a single frame"}, {2, "a first sample"}, {2, "a later sample"}, {2, "a held mean"}};
    for (Renderer::AntiAliasing mode : {Renderer::AntiAliasing::None, Renderer::AntiAliasing::Fxaa})
        for (const Frame &f : frames) {
            SCOPED_TRACE(mode == Renderer::AntiAliasing::None ? "without anti-aliasing" : "with anti-aliasing");
            SCOPED_TRACE(f.name);
            r.antiAliasing = mode;
            r.samples = f.samples;
            glUseProgram(0);
            scene->drawFrame();
            GLint vao = 0, active = 0, depthFunc = 0, cull = 0, program = 0, drawFbo = 0;
            glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
            glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
            glGetIntegerv(GL_CULL_FACE_MODE, &cull);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
            EXPECT_EQ(GLuint(vao), r.fullscreenVao);
            EXPECT_EQ(active, GL_TEXTURE0);
            EXPECT_EQ(depthFunc, GL_LESS);
            EXPECT_EQ(cull, GL_BACK);
            EXPECT_EQ(GLuint(program), r.tonemapShader.program);
            EXPECT_EQ(GLuint(drawFbo), r.defaultFbo);
            GLboolean depthWrites = GL_FALSE, colorWrites[4] = {};
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
            glGetBooleanv(GL_COLOR_WRITEMASK, colorWrites);
            EXPECT_TRUE(depthWrites);
            EXPECT_TRUE(colorWrites[0] && colorWrites[1] && colorWrites[2] && colorWrites[3]);
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            // What the light pass leaves, as every frame does; the mean's blending constant undone.
            GLint blendSource = 0, blendDestination = 0;
            GLfloat blendColor[4] = {1, 1, 1, 1};
            glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSource);
            glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestination);
            glGetFloatv(GL_BLEND_COLOR, blendColor);
            EXPECT_EQ(blendSource, GL_ONE);
            EXPECT_EQ(blendDestination, GL_ONE);
            EXPECT_EQ(blendColor[3], 0.0f);
        }
    EXPECT_TRUE(r.sampleCounter.held());
    r.antiAliasing = Renderer::AntiAliasing::Fxaa;
    r.samples = 1;
}

// The sky box reads the environment through its own sampler, without anisotropy, and leaves both the
// environment's parameters and unit 0's sampler binding as it found them. Without anti-aliasing no
// pass after the sky box touches unit 0's sampler, so the frame shows what the sky box left.
TEST_F(RendererScene, SkyBoxSamplerLeavesTheEnvironmentAlone)
{
    Renderer &r = scene->renderer;
    for (std::uint8_t environment : {0, 1}) {
        SCOPED_TRACE(int(environment));
        r.setEnvironment(environment);
        r.antiAliasing = Renderer::AntiAliasing::None;
        scene->drawFrame();
        r.antiAliasing = Renderer::AntiAliasing::Fxaa;

        GLint sampler = -1;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        EXPECT_EQ(sampler, 0);
        GLfloat anisotropy = 0.0f;
        glBindTexture(GL_TEXTURE_CUBE_MAP, r.environmentMaps[environment].id);
        glGetTexParameterfv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, r.maxAnisotropy);
        EXPECT_GT(r.maxAnisotropy, 1.0f) << "the environment maps carry anisotropy for this test to mean anything";

        ASSERT_TRUE(glIsSampler(r.skyboxPass.sampler));
        glGetSamplerParameterfv(r.skyboxPass.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, 1.0f);
        GLint wrap = 0;
        glGetSamplerParameteriv(r.skyboxPass.sampler, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    }
}

// The sky box's min filter follows the view and the environment: at this size a 512^2 face is
// minified (mipmaps), in a bigger view magnified (level 0 alone), and a resize or a switch between
// environments of other sizes sets it again.
TEST_F(RendererScene, SkyBoxFilterFollowsTheViewAndTheEnvironment)
{
    Renderer &r = scene->renderer;
    const auto drawnFilter = [&] {
        r.antiAliasing = Renderer::AntiAliasing::None;
        scene->drawFrame();
        r.antiAliasing = Renderer::AntiAliasing::Fxaa;
        GLint minFilter = 0;
        glGetSamplerParameteriv(r.skyboxPass.sampler, GL_TEXTURE_MIN_FILTER, &minFilter);
        return minFilter;
    };
    ASSERT_EQ(r.environmentFaceSizes[0], 512);
    ASSERT_EQ(r.environmentFaceSizes[1], 512);
    EXPECT_EQ(drawnFilter(), GL_LINEAR_MIPMAP_LINEAR);
    const int w = r.size.width(), h = r.size.height();
    scene->resize(1920, 1080);
    EXPECT_EQ(drawnFilter(), GL_LINEAR);
    r.environmentFaceSizes[1] = 2048; // as a user's environment of that size would be
    r.setEnvironment(1);
    EXPECT_EQ(drawnFilter(), GL_LINEAR_MIPMAP_LINEAR);
    r.setEnvironment(0);
    EXPECT_EQ(drawnFilter(), GL_LINEAR);
    r.environmentFaceSizes[1] = 512;
    scene->resize(w, h);
    EXPECT_EQ(drawnFilter(), GL_LINEAR_MIPMAP_LINEAR);
}

// Minified where a pixel of the view may cover more than one level-0 texel: at the view's centre
// (its largest pixel) over a face's corner (its smallest texels, 3 / sqrt(2) of a face-centre
// texel's density along an edge's direction).
TEST(SkyBoxMinFilter, MipmapsWhereAPixelCoversMoreThanATexel)
{
    const struct {
        int faceSize, height;
        float fovDegrees;
        GLenum filter;
    } cases[] = {
        {512, 1080, 75.0f, GL_LINEAR}, // the application maximised: 0.77 texels a pixel
        {512, 720, 75.0f, GL_LINEAR_MIPMAP_LINEAR}, // 1.16
        {512, 720, 60.0f, GL_LINEAR}, // 0.87
        {2048, 1080, 75.0f, GL_LINEAR_MIPMAP_LINEAR}, // a user's big cube: 3.1
        {4096, 2160, 75.0f, GL_LINEAR_MIPMAP_LINEAR},
        {64, 720, 75.0f, GL_LINEAR},
        {1, 2, 75.0f, GL_LINEAR}, // 0.81
        {1, 1, 75.0f, GL_LINEAR_MIPMAP_LINEAR}, // 1.63
        {128, 91, 75.0f, GL_LINEAR_MIPMAP_LINEAR},
        {2048, 1080, 10.0f, GL_LINEAR}, // zoomed in: 0.35
        {2048, 720, 25.0f, GL_LINEAR_MIPMAP_LINEAR}, // 1.34
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.faceSize << "^2 faces, " << c.height << " pixels high, " << c.fovDegrees
                                        << " degrees");
        const glm::mat4 projection = glm::perspective(glm::radians(c.fovDegrees), 16.0f / 9.0f, 0.1f, 100.0f);
        EXPECT_EQ(SkyboxPass::minFilter(c.faceSize, c.height, projection), c.filter);
    }
}

TEST_F(RendererScene, ResizeRecreatesEveryTarget)
{
    Renderer &r = scene->renderer;
    const GLuint fbo = r.defaultFbo;
    const GLuint oldAlbedo = r.gBuffer.albedo.id;
    r.resize(120, 64, fbo);
    EXPECT_NE(r.gBuffer.albedo.id, oldAlbedo);
    for (const Texture *t : {&r.gBuffer.albedo, &r.gBuffer.normal, &r.gBuffer.matInfo, &r.gBuffer.depth, &r.hdrColor,
                             &r.hdrDepth, &r.lightBuffer.diffuse, &r.lightBuffer.specular, &r.fxaa.color}) {
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, t->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, 120);
        EXPECT_EQ(h, 64);
    }
    for (GLuint id : {GLuint(r.gBuffer.fbo.id), GLuint(r.hdrFbo.id), GLuint(r.lightBuffer.fbo.id), GLuint(r.fxaa.fbo.id)}) {
        glBindFramebuffer(GL_FRAMEBUFFER, id);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    scene->drawFrame();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 120);
    EXPECT_EQ(viewport[3], 64);
    // The frame drew at the new size: the G-buffer holds geometry in its new extent.
    const std::vector<float> depth = readTextureFloats(r.gBuffer.depth, FORMAT_D32_SFLOAT_PACK32);
    EXPECT_EQ(depth.size(), 120u * 64u);
    EXPECT_LT(*std::min_element(depth.begin(), depth.end()), 1.0f);

    r.resize(161, 91, fbo);
}

// After a resize every pass draws into targets of the new size: the frame equals the one a renderer
// set up at that size draws. The renderers are set up one after the other, as they share the
// process's resource caches.
class RendererResize : public vantorel::test::GlContextTest {};

TEST_F(RendererResize, FrameAfterAResizeEqualsAFreshRenderersFrame)
{
    std::vector<float> fresh;
    QImage freshImage;
    {
        SceneCapture capture;
        ASSERT_TRUE(capture.setup(120, 64));
        capture.drawFrame();
        fresh = readTextureFloats(capture.renderer.hdrColor, FORMAT_RGBA32_SFLOAT_PACK32);
        freshImage = capture.image();
    }
    SceneCapture capture;
    ASSERT_TRUE(capture.setup(161, 91));
    capture.drawFrame(); // every target holds a frame of the old size
    capture.resize(120, 64);
    capture.drawFrame();
    const std::vector<float> resized = readTextureFloats(capture.renderer.hdrColor, FORMAT_RGBA32_SFLOAT_PACK32);

    ASSERT_EQ(resized.size(), fresh.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        differing += std::fabs(resized[i] - fresh[i]) > 1e-3f * std::max(1.0f, std::fabs(fresh[i]));
    EXPECT_EQ(differing, 0u) << "of " << fresh.size() << " channels";
    // The post-processing's targets too: the picture (tone map, copy, anti-aliasing) is the same.
    EXPECT_EQ(capture.image(), freshImage);
}

} // namespace
