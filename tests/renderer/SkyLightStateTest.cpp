// What a precompute leaves behind: the same maps on a rerun, whatever the environment's
// anisotropy, and the OpenGL state it found.
#include "renderer/SkyLightFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace vantorel::test;
using namespace vantorel::test::ibl;

TEST_F(SkyLightTest, RunningThePrecomputeAgainGivesTheSameMaps)
{
    createWith(sunnySky(kSun, 0.02, 1000.0), 64, 2);
    const std::vector<std::uint8_t> first = skyLightMapBytes(*skyLight);
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(skyLightMapBytes(*skyLight) == first);
}

// The sky light reads every level of prefilterMap, so a precompute leaves its whole range sampled.
TEST_F(SkyLightTest, PrecomputeLeavesEveryPrefilterLevelSampled)
{
    createWith(horizonSky(), 16, 1);
    EXPECT_TRUE(skyLight->precompute(*environment));
    GLint base = -1, max = -1;
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyLight->prefilterMap.id);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, &base);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, &max);
    EXPECT_EQ(base, 0);
    EXPECT_EQ(max, 5);
}

// The renderer loads its environments with anisotropic filtering for the sky box; the captures
// choose their own mip levels and must not be changed (or slowed) by it.
TEST_F(SkyLightTest, CapturesIgnoreTheEnvironmentsAnisotropy)
{
    createWith(sunnySky(kSun, 0.02, 1000.0), 64, 2);
    const std::vector<std::uint8_t> plain = skyLightMapBytes(*skyLight);

    glBindTexture(GL_TEXTURE_CUBE_MAP, environment->id);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(skyLightMapBytes(*skyLight) == plain);

    GLint sampler = -1;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_EQ(sampler, 0) << "the capture's sampler must not stay bound";
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment->id);
    glTexParameterf(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
}

struct GlState {
    std::array<GLint, 4> viewport{};
    GLint drawFbo = 0, readFbo = 0, program = 0, vao = 0, cullFace = 0, depthFunc = 0;

    static GlState current()
    {
        GlState s;
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFbo);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        return s;
    }
    bool operator==(const GlState &o) const
    {
        return viewport == o.viewport && drawFbo == o.drawFbo && readFbo == o.readFbo && program == o.program
            && vao == o.vao && cullFace == o.cullFace && depthFunc == o.depthFunc;
    }
};

TEST_F(SkyLightTest, CreateAndPrecomputeRestoreTheStateTheyTouch)
{
    // Distinct framebuffers for drawing and reading, a program and a vertex array of the caller's.
    const FramebufferName framebuffers[2] = {FramebufferName::generate(), FramebufferName::generate()};
    const VertexArrayName vao = VertexArrayName::generate();
    Shader callerProgram;
    ASSERT_TRUE(callerProgram.create("data/shaders/postfx.vert", "data/shaders/tonemap.frag"));

    const auto setState = [&](GLint x, GLenum cull, GLenum depth) {
        glViewport(x, 5, 77, 66);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        glUseProgram(callerProgram.program);
        glBindVertexArray(vao);
        glCullFace(cull);
        glDepthFunc(depth);
    };

    ASSERT_TRUE(uploadEnvironment(*environment, renderCube(16, horizonSky(), 1), nullptr));
    setState(3, GL_FRONT_AND_BACK, GL_GREATER);
    const GlState beforeCreate = GlState::current();
    ASSERT_TRUE(skyLight->create(*environment, fullscreenVao));
    EXPECT_TRUE(GlState::current() == beforeCreate);

    setState(9, GL_FRONT, GL_ALWAYS);
    const GlState beforePrecompute = GlState::current();
    EXPECT_TRUE(skyLight->precompute(*environment));
    EXPECT_TRUE(GlState::current() == beforePrecompute);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace
