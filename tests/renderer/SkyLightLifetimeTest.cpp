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

// Names the capture makes, recorded through the glad entry points.
std::vector<GLuint> generatedFramebuffers, generatedRenderbuffers;
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers = nullptr;
PFNGLGENRENDERBUFFERSPROC realGenRenderbuffers = nullptr;

void GLAD_API_PTR recordFramebuffers(GLsizei n, GLuint *names)
{
    realGenFramebuffers(n, names);
    generatedFramebuffers.insert(generatedFramebuffers.end(), names, names + n);
}

void GLAD_API_PTR recordRenderbuffers(GLsizei n, GLuint *names)
{
    realGenRenderbuffers(n, names);
    generatedRenderbuffers.insert(generatedRenderbuffers.end(), names, names + n);
}

std::vector<GLuint> generatedTextures;
PFNGLGENTEXTURESPROC realGenTextures = nullptr;

void GLAD_API_PTR recordTextures(GLsizei n, GLuint *names)
{
    realGenTextures(n, names);
    generatedTextures.insert(generatedTextures.end(), names, names + n);
}

// The prefilter's atlas is the only texture a precompute makes; each run deletes its own.
TEST_F(SkyLightTest, NoCaptureTextureOutlivesARun)
{
    createWith(horizonSky(), 16, 1);
    generatedTextures.clear();
    realGenTextures = glad_glGenTextures;
    glad_glGenTextures = recordTextures;
    for (int switches = 0; switches < 3; ++switches)
        EXPECT_TRUE(skyLight->precompute(*environment));
    glad_glGenTextures = realGenTextures;

    EXPECT_EQ(generatedTextures.size(), 3u);
    for (GLuint name : generatedTextures) {
        EXPECT_FALSE(glIsTexture(name));
    }
}

TEST_F(SkyLightTest, NoCaptureFramebufferOutlivesARun)
{
    generatedFramebuffers.clear();
    generatedRenderbuffers.clear();
    realGenFramebuffers = glad_glGenFramebuffers;
    realGenRenderbuffers = glad_glGenRenderbuffers;
    glad_glGenFramebuffers = recordFramebuffers;
    glad_glGenRenderbuffers = recordRenderbuffers;
    {
        CallCounter<&glad_glDeleteFramebuffers> deletedFramebuffers;
        CallCounter<&glad_glDeleteRenderbuffers> deletedRenderbuffers;
        createWith(horizonSky(), 16, 1);
        for (int switches = 0; switches < 3; ++switches)
            EXPECT_TRUE(skyLight->precompute(*environment));
        EXPECT_EQ(deletedFramebuffers.count(), 4);
        EXPECT_EQ(deletedRenderbuffers.count(), 4);
    }
    glad_glGenFramebuffers = realGenFramebuffers;
    glad_glGenRenderbuffers = realGenRenderbuffers;

    // One of each per run: create's own and three environment switches.
    EXPECT_EQ(generatedFramebuffers.size(), 4u);
    EXPECT_EQ(generatedRenderbuffers.size(), 4u);
    for (GLuint name : generatedFramebuffers) {
        EXPECT_FALSE(glIsFramebuffer(name));
    }
    for (GLuint name : generatedRenderbuffers) {
        EXPECT_FALSE(glIsRenderbuffer(name));
    }
}

TEST_F(SkyLightTest, DestructionReleasesTexturesAndPrograms)
{
    createWith(constantSky(1.0), 16, 1);
    const GLuint textures[] = {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id};
    const GLuint programs[] = {skyLight->irradianceShader.program, skyLight->prefilterShader.program,
                               skyLight->brdfShader.program, skyLight->skyLightShader.program};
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
    for (GLuint t : {skyLight->brdfLut.id, skyLight->prefilterMap.id, skyLight->irradianceMap.id}) {
        EXPECT_TRUE(glIsTexture(t));
    }
    for (GLuint p : {skyLight->irradianceShader.program, skyLight->prefilterShader.program, skyLight->brdfShader.program}) {
        EXPECT_TRUE(glIsProgram(p));
    }
    EXPECT_EQ(skyLight->skyLightShader.program, 0u);
    // No precompute ran: no capture framebuffer, no draw.
    EXPECT_EQ(captures.count(), 0);
    EXPECT_EQ(draws.count(), 0);
}

} // namespace
