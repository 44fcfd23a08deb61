// Who owns what: no capture name outlives a run, destruction releases the maps and programs,
// and a failed create stops before any precompute.
#include "renderer/SkyLightFixture.h"

#include "gpu/GlCallCounter.h"
#include "support/LogCapture.h"
#include "support/ScratchDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

// The precompute's fourteen scratch targets (the atlas, three for the coarse and the near light
// list, the bright cells, the fine list's two for their light
// and the smooth sky, three partial atlases) are the only textures it makes; each run
// deletes its own.
TEST_F(SkyLightTest, NoCaptureTextureOutlivesARun)
{
    createWith(horizonSky(), 16, 1);
    {
        NameRecorder<&glad_glGenTextures> textures;
        for (int switches = 0; switches < 3; ++switches)
            EXPECT_TRUE(skyLight->precompute(*environment));
    }

    const std::vector<GLuint> &generated = NameRecorder<&glad_glGenTextures>::names();
    EXPECT_EQ(generated.size(), 3u * 14);
    for (GLuint name : generated) {
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(SkyLightTest, NoCaptureFramebufferOutlivesARun)
{
    {
        NameRecorder<&glad_glGenFramebuffers> framebuffers;
        NameRecorder<&glad_glGenRenderbuffers> renderbuffers;
        CallCounter<&glad_glDeleteFramebuffers> deletedFramebuffers;
        CallCounter<&glad_glDeleteRenderbuffers> deletedRenderbuffers;
        createWith(horizonSky(), 16, 1);
        for (int switches = 0; switches < 3; ++switches)
            EXPECT_TRUE(skyLight->precompute(*environment));
        EXPECT_EQ(deletedFramebuffers.count(), 4);
        EXPECT_EQ(deletedRenderbuffers.count(), 4);
    }

    // One of each per run: create's own and three environment switches.
    const std::vector<GLuint> &framebuffers = NameRecorder<&glad_glGenFramebuffers>::names();
    const std::vector<GLuint> &renderbuffers = NameRecorder<&glad_glGenRenderbuffers>::names();
    EXPECT_EQ(framebuffers.size(), 4u);
    EXPECT_EQ(renderbuffers.size(), 4u);
    for (GLuint name : framebuffers) {
        EXPECT_FALSE(glIsFramebuffer(name));
    }
    for (GLuint name : renderbuffers) {
        EXPECT_FALSE(glIsRenderbuffer(name));
    }
}

// The captures' own sampler (trilinear, no anisotropy) is made for a run and goes with it.
TEST_F(SkyLightTest, NoCaptureSamplerOutlivesARun)
{
    createWith(horizonSky(), 16, 1);
    {
        NameRecorder<&glad_glGenSamplers> samplers;
        for (int switches = 0; switches < 3; ++switches)
            EXPECT_TRUE(skyLight->precompute(*environment));
    }

    const std::vector<GLuint> &generated = NameRecorder<&glad_glGenSamplers>::names();
    EXPECT_EQ(generated.size(), 3u);
    for (GLuint name : generated) {
        EXPECT_FALSE(glIsSampler(name));
    }
}

TEST_F(SkyLightTest, DestructionReleasesTexturesAndPrograms)
{
    createWith(constantSky(1.0), 16, 1);
    const GLuint textures[] = {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id};
    const GLuint programs[] = {skyLight->magnifyShader.program,     skyLight->prefilterShader.program,
                               skyLight->brdfShader.program,        skyLight->skyLightShader.program,
                               skyLight->brightCellsShader.program, skyLight->cubeCopyShader.program};
    glUseProgram(0);
    skyLight.reset();
    for (GLuint t : textures) {
        EXPECT_FALSE(glIsTexture(t));
    }
    for (GLuint p : programs) {
        EXPECT_FALSE(glIsProgram(p));
    }
}

TEST_F(SkyLightTest, CreateStopsAtAMissingSkyLightShader)
{
    ASSERT_TRUE(uploadEnvironment(*environment, renderCube(16, constantSky(1.0), 1), nullptr));
    ScratchDataDir data({"shaders/skylight.frag"});
    LogCapture log;
    CallCounter<&glad_glGenFramebuffers> captures;
    CallCounter<&glad_glDrawArrays> draws;

    EXPECT_FALSE(skyLight->create(*environment, fullscreenVao));

    EXPECT_EQ(log.entries(), std::vector<std::string>{"Error loading shader file"});
    const GLuint maps[] = {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id};
    for (GLuint t : maps) {
        EXPECT_TRUE(glIsTexture(t));
    }
    for (GLuint p :
         {skyLight->magnifyShader.program, skyLight->prefilterShader.program, skyLight->brdfShader.program}) {
        EXPECT_TRUE(glIsProgram(p));
    }
    EXPECT_EQ(skyLight->skyLightShader.program, 0u);
    // No precompute ran: no capture framebuffer, no draw.
    EXPECT_EQ(captures.count(), 0);
    EXPECT_EQ(draws.count(), 0);
}

} // namespace
