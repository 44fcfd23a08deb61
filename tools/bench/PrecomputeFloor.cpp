/*
 * Redraws the sky light's maps with programs that only copy, to time the draws without the
 * filtering. run() needs a successful create(); it renders through a temporary framebuffer with
 * one depth renderbuffer, first the cube faces of the irradiance and prefilter maps, then the BRDF
 * table. Culling, depth function, sampler and viewport are OpenGL state shared by these steps, so
 * their order matters.
 */
#include "PrecomputeFloor.h"

#include "gpu/GlName.h"
#include "renderer/SkyLight.h"
#include "renderer/UnitCube.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>

namespace {

// The six face views from the cube's centre, in the order of the face targets +X, -X, +Y, -Y,
// +Z, -Z, with OpenGL's cube-map up vectors.
std::array<glm::mat4, 6> captureViews()
{
    const glm::vec3 eye(0.0f);
    return {glm::lookAt(eye, glm::vec3(1, 0, 0), glm::vec3(0, -1, 0)),
            glm::lookAt(eye, glm::vec3(-1, 0, 0), glm::vec3(0, -1, 0)),
            glm::lookAt(eye, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)),
            glm::lookAt(eye, glm::vec3(0, -1, 0), glm::vec3(0, 0, -1)),
            glm::lookAt(eye, glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)),
            glm::lookAt(eye, glm::vec3(0, 0, -1), glm::vec3(0, -1, 0))};
}

// The cube once per face of level `level` of cube map `target`, each into colour attachment 0 of
// the bound framebuffer with the face's view set on `shader` (current).
void drawCaptureFaces(Shader &shader, const std::array<glm::mat4, 6> &views, GLuint target, GLint level)
{
    for (int face = 0; face < 6; ++face) {
        shader.setMat4("view", glm::value_ptr(views[std::size_t(face)]));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               target, level);
        // The depth buffer is shared by the six faces, so it is cleared with the colour; depths
        // left by one face could otherwise reject the next one's fragments.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawCube();
    }
}

} // namespace

bool PrecomputeFloor::create()
{
    return cube.create("data/shaders/cubemap.vert", "data/shaders/bench/copy_cube.frag")
        && table.create("data/shaders/postfx.vert", "data/shaders/bench/copy_table.frag");
}

// `sky` is const, yet the textures behind its ids are overwritten: its maps hold plain copies
// until they are computed again.
void PrecomputeFloor::run(const SkyLight &sky, const Texture &environment, GLuint vao)
{
    const FramebufferName fbo = FramebufferName::generate();
    const RenderbufferName rbo = RenderbufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SkyLight::kPrefilterSize, SkyLight::kPrefilterSize);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo);
    const auto views = captureViews();
    glUseProgram(cube.program);
    cube.setInt("environmentMap", 0);
    // 90 degrees at aspect 1 makes each view cover exactly one cube face, so the six leave no gap
    // or overlap.
    const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 10.0f);
    cube.setMat4("projection", glm::value_ptr(projection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment.id);
    // The environment read exactly as the captures read it.
    const SamplerName sampler = SkyLight::createCaptureSampler();
    glBindSampler(0, sampler);
    // The eye is inside the cube and sees the inner sides of its walls, so the front faces are the
    // ones culled.
    glCullFace(GL_FRONT);
    // Less-or-equal also passes a fragment at the cleared depth of 1.0, which GL_LESS would drop.
    glDepthFunc(GL_LEQUAL);
    const auto faces = [&](GLuint target, int level, int size) {
        // New storage for the same renderbuffer keeps its attachment, so depth and colour sizes
        // match at every level.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glViewport(0, 0, size, size);
        drawCaptureFaces(cube, views, target, level);
    };
    faces(sky.irradianceMap.id, 0, SkyLight::kIrradianceSize);
    // Each level halves the face size, as a mip chain does: level 3 is an eighth of kPrefilterSize
    // wide.
    for (int level = 0; level <= SkyLight::kRoughestLevel; ++level)
        faces(sky.prefilterMap.id, level, SkyLight::kPrefilterSize >> level);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SkyLight::kBrdfSize, SkyLight::kBrdfSize);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sky.brdfLut.id, 0);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, SkyLight::kBrdfSize, SkyLight::kBrdfSize);
    glUseProgram(table.program);
    // Unit 0 still has the environment and the capture sampler from the cube draws.
    table.setInt("environmentMap", 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // A bound sampler overrides the texture's own filtering and wrapping, so it must not stay on
    // unit 0 for later draws.
    glBindSampler(0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
