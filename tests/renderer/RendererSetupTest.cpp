// Set-up failures with a broken copy of the data folder, and the clean-up of a partial set-up.
#include "renderer/Renderer.h"

#include "assets/Mesh.h"
#include "gpu/GlName.h"
#include "support/GlContextTest.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"
#include "viewport/Camera.h"

#include <memory>
#include <string>

namespace {

using vantorel::test::LogCapture;
using vantorel::test::ScratchDataDir;

// Runs the renderer's set-up with a data file missing or spoiled, or with oversized targets, and
// checks how far it got. GL names still 0 and mesh pointers still null mark the steps not reached,
// and the log tells which step failed. The renderer outlives its failed set-up, so a test can look
// into it, draw with it or destroy it before the tear-down does.
class RendererSetup : public vantorel::test::GlContextTest {
protected:
    // Sets a renderer up in a data folder without `missing`; returns its result and keeps the log.
    bool setupWithout(const std::string &missing)
    {
        ScratchDataDir data({missing});
        renderer = std::make_unique<Renderer>();
        // The folder object lasts until this return, so it is there for the whole of setup(); the
        // half-built renderer stays in the member.
        return renderer->setup(QSize(64, 48), 0);
    }

    void TearDown() override
    {
        // Destroying the renderer deletes its GL names, which needs a current context, so it goes
        // before the base class's tear-down.
        renderer.reset();
        GlContextTest::TearDown();
    }

    LogCapture log;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererSetup, MissingShowcaseModelFailsAfterTheWholeGrid)
{
    EXPECT_FALSE(setupWithout("renderObjects/cerberus.renderObject"));
    // Stops here on a shorter log, because end()[-2] below would reach before its first entry.
    ASSERT_GE(log.entries().size(), 2u);
    EXPECT_EQ(log.entries().end()[-2], "Failed to open render object file:  data/renderObjects/cerberus.renderObject");
    EXPECT_EQ(log.entries().back(), "Failed to load cerberus render object");
    // The grid loads ahead of the showcase objects, so its spheres are complete although set-up
    // failed; sphereGold comes after the failing model and is still null.
    for (const RenderObject &sphere : renderer->sphereGrid) {
        ASSERT_NE(sphere.mesh, nullptr);
        ASSERT_NE(sphere.material, nullptr);
    }
    EXPECT_EQ(renderer->sphereGold.mesh, nullptr);
}

TEST_F(RendererSetup, MissingShowcaseSphereAddsNoMessageOfItsOwn)
{
    EXPECT_FALSE(setupWithout("renderObjects/sphere_plastic.renderObject"));
    ASSERT_FALSE(log.entries().empty());
    // Here the file loader's message is the last one, where the cerberus model is followed by a
    // second entry naming the object.
    EXPECT_EQ(log.entries().back(), "Failed to open render object file:  data/renderObjects/sphere_plastic.renderObject");
    EXPECT_NE(renderer->sphereIron.mesh, nullptr);
}

TEST_F(RendererSetup, MissingEnvironmentFailsBeforeTheLightPrograms)
{
    EXPECT_FALSE(setupWithout("textures/sky_night_hdr.dds"));
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Failed to load texture:  data/textures/sky_night_hdr.dds"});
    // Environment 0 and the skybox program are made before the night sky is read, so they exist
    // while the later programs are still 0.
    EXPECT_NE(renderer->environmentMaps[0].id, 0u);
    EXPECT_NE(renderer->skyboxShader.program, 0u);
    EXPECT_EQ(renderer->dirLightShader.program, 0u);
    EXPECT_EQ(renderer->tonemapShader.program, 0u);
    EXPECT_EQ(renderer->combineShader.program, 0u);
}

TEST_F(RendererSetup, BrokenLightShaderStopsAtThatProgram)
{
    ScratchDataDir data;
    data.write("shaders/tonemap.frag", "#version 410 core\nthis is not GLSL\n");
    renderer = std::make_unique<Renderer>();
    EXPECT_FALSE(renderer->setup(QSize(64, 48), 0));
    ASSERT_EQ(log.entries().size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix test: the
    // compile text that follows is the driver's own and varies.
    EXPECT_EQ(log.entries()[0].rfind("ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n", 0), 0u) << log.entries()[0];
    EXPECT_NE(renderer->dirLightShader.program, 0u);
    EXPECT_EQ(renderer->combineShader.program, 0u);
}

// Targets wider than OpenGL stores leave the G-buffer's framebuffer incomplete: set-up stops at
// the first framebuffer of the frame's list with its entry.
TEST_F(RendererSetup, IncompleteTargetsStopAtTheGBuffer)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    renderer = std::make_unique<Renderer>();
    EXPECT_FALSE(renderer->setup(QSize(maxSize + 1, 4), 0));
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"Fbo is not complete", "GBuffer creation failed"}));
    EXPECT_EQ(renderer->hdrFbo.id, 0u);
    // The oversized textures raise GL errors, and glGetError hands back one flag per call, so the
    // loop drains them all before anything later checks for errors.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(RendererSetup, PartialSetupReleasesWhatItMadeAndNothingElse)
{
    const TextureName unrelated = TextureName::generate();
    // A generated name becomes a texture object only when first bound; without this, glIsTexture
    // would be false for it whatever the renderer did.
    glBindTexture(GL_TEXTURE_2D, unrelated);

    EXPECT_FALSE(setupWithout("textures/sky_night_hdr.dds"));
    // The names are copied out because the renderer that holds them is gone when they are checked
    // again.
    const GLuint textures[] = {renderer->gBuffer.albedo.id,     renderer->gBuffer.depth.id,
                               renderer->hdrColor.id,           renderer->lightBuffer.specular.id,
                               renderer->environmentMaps[0].id, renderer->fxaa.color.id};
    const GLuint framebuffers[] = {renderer->gBuffer.fbo.id, renderer->hdrFbo.id, renderer->lightBuffer.fbo.id,
                                   renderer->fxaa.fbo.id};
    const GLuint program = renderer->skyboxShader.program;
    const GLuint vao = renderer->fullscreenVao;
    const GLuint sampler = renderer->skyboxPass.sampler;
    // A name of 0 would pass the checks after the reset with nothing deleted, so these must be
    // live objects first.
    for (GLuint t : textures)
        ASSERT_TRUE(glIsTexture(t));
    ASSERT_TRUE(glIsSampler(sampler));

    renderer.reset();
    for (GLuint t : textures)
        EXPECT_FALSE(glIsTexture(t)) << t;
    for (GLuint f : framebuffers)
        EXPECT_FALSE(glIsFramebuffer(f)) << f;
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsSampler(sampler));
    EXPECT_TRUE(glIsTexture(unrelated));
}

TEST_F(RendererSetup, FailedRendererDrawsNothing)
{
    ASSERT_FALSE(setupWithout("renderObjects/sphere.renderObject"));
    // The grid's objects hold no mesh or material: drawing them would dereference null.
    const FramebufferName target = FramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glUseProgram(0);
    Camera camera;
    renderer->render(camera);
    // Starting at -1, which is no program name, keeps a query that writes nothing from passing as
    // program 0.
    GLint bound = 0, program = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(GLuint(bound), target) << "a failed renderer must not start a frame";
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(renderer->setEnvironment(1));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace
