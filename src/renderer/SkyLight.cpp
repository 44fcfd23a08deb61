/*
 * Turns one environment cube map into the three lookup textures of the sky light, then uses them
 * to light the G-buffer's surfaces. create() allocates the textures, builds the programs and runs
 * precompute(), which can be called again for another environment. Between beginCapture() and
 * endCapture() the passes share one framebuffer, the light lists and the cull and depth state, so
 * each pass depends on the ones before it. render() afterwards needs only the finished maps and
 * the sampler units that endCapture() assigned.
 */
#include "renderer/SkyLight.h"

#include "renderer/GBuffer.h"

#include <glad/gl.h>

#include <chrono>
#include <cstring>
#include <initializer_list>

namespace {

// Acts on the cube map bound to the active unit, so it has to follow that map's createDynamic
// directly, before another cube map is bound.
void clampCubeMapEdges()
{
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

} // namespace

bool SkyLight::hasLayeredDraws()
{
    // Stays 0 if the query fails, which skips the loop and reports the extension as absent.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto *name = reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (name && std::strcmp(name, "GL_ARB_shader_viewport_layer_array") == 0)
            return true;
    }
    return false;
}

bool SkyLight::create(const Texture &environment, std::uint32_t vao)
{
    // Earlier work (the environment's upload among it) completes before the first precompute.
    glFinish();
    fullscreenVao = vao;
    // Overwrites any earlier value, so a test that wants face-by-face draws clears the flag after
    // create() and calls precompute() again.
    layeredDraws = hasLayeredDraws();

    // Each createDynamic leaves its texture bound, so the wrap modes go straight to it.
    if (!prefilterMap.createDynamic(kPrefilterSize, kPrefilterSize, kPrefilterLevels, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
                                    texcontainer::TARGET_CUBE, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 0.0f, true))
        return false;
    clampCubeMapEdges();
    if (!irradianceMap.createDynamic(kIrradianceSize, kIrradianceSize, 1, texcontainer::FORMAT_RGBA16_SFLOAT_PACK16,
                                     texcontainer::TARGET_CUBE, GL_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    clampCubeMapEdges();
    if (!brdfLut.createDynamic(kBrdfSize, kBrdfSize, 1, texcontainer::FORMAT_RG16_SFLOAT_PACK16,
                               texcontainer::TARGET_2D, GL_LINEAR, GL_LINEAR, 0.0f, false))
        return false;
    // With repeat wrapping, a lookup at coordinate 0 or 1 would blend in texels from the opposite
    // edge of the table.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (!magnifyShader.create("data/shaders/cubelayers.vert", "data/shaders/magnify.frag"))
        return false;
    if (!prefilterShader.create("data/shaders/cubemap.vert", "data/shaders/prefilter.frag"))
        return false;
    if (!brdfShader.create("data/shaders/postfx.vert", "data/shaders/brdf.frag"))
        return false;
    if (!skyLightShader.create("data/shaders/postfx.vert", "data/shaders/skylight.frag"))
        return false;
    if (!brightCellsShader.create("data/shaders/cubemap.vert", "data/shaders/brightcells.frag"))
        return false;
    if (!cubeCopyShader.create("data/shaders/cubelayers.vert", "data/shaders/cubecopy.frag"))
        return false;

    return precompute(environment);
}

bool SkyLight::precompute(const Texture &environment)
{
    if (timePrecompute)
        glFinish(); // earlier frames are not counted
    const auto start = std::chrono::steady_clock::now();
    // The order matters: the irradiance pass fills the light lists and sets the cull and depth
    // state that the prefilter pass reuses, and the table pass changes that state, so it comes
    // last.
    beginCapture();
    renderIrradiance(environment);
    renderPrefilter(environment);
    renderBrdfTable();
    endCapture();
    if (timePrecompute) {
        // Draw calls only queue work; without this wait the clock would measure their submission
        // instead of their execution.
        glFinish();
        precomputeMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return true;
}

void SkyLight::beginCapture()
{
    // stepDone is copied here, so a callback or a layeredDraws value set later takes effect at the
    // next beginCapture().
    capture.begin(fullscreenVao, layeredDraws, stepDone);
    lightLists.makeTargets();
    levels.makeTargets();
    // Every precompute program has its samplers on the capture's units.
    for (Shader *program : {&prefilterShader, &brightCellsShader, &cubeCopyShader, &magnifyShader}) {
        glUseProgram(program->program);
        // Sampler units are stored in the program, so one assignment lasts the whole run.
        // brdfShader is not in the list because the table's draw binds no textures.
        ibl::Capture::assignUnits(*program);
    }
}

// While bound to a unit, a sampler object overrides the filter and wrap modes of the texture there
// and leaves the texture itself unchanged. The caller owns the returned name.
SamplerName SkyLight::createCaptureSampler()
{
    SamplerName sampler = SamplerName::generate();
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return sampler;
}

void SkyLight::renderIrradiance(const Texture &environment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, capture.fbo);
    // The steps' full-screen triangles are wound for the eye-inside captures (cubemap.vert).
    glCullFace(GL_FRONT);
    // Lets fragments at exactly the cleared depth of 1.0 pass, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    // The light lists, then the wide lobes from them: levels 2, 3 and 4 and the irradiance.
    lightLists.render(capture, environment.id);
    levels.renderWideLobes(capture, lightLists, environment.id, irradianceMap, prefilterMap);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SkyLight::renderPrefilter(const Texture &environment)
{
    // Cull face and depth function stay as the irradiance pass set them.
    glBindFramebuffer(GL_FRAMEBUFFER, capture.fbo);
    // Reads the light lists that renderIrradiance() filled, and adds to a map whose levels 2, 3
    // and 4 that pass has already written.
    levels.renderSharpLevels(capture, lightLists, environment.id, prefilterMap);
}

void SkyLight::renderBrdfTable()
{
    glBindFramebuffer(GL_FRAMEBUFFER, capture.fbo);
    brdfTable.render(capture, brdfLut);
}

void SkyLight::endCapture()
{
    // render() relies on these units and does not set them again.
    glUseProgram(skyLightShader.program);
    // Done before capture.end(), which makes the caller's program current again.
    assignTextureUnits(skyLightShader, passInputs(nullptr));

    capture.end();
    lightLists.release();
    levels.release();
}

// An entry's position is its texture unit: the G-buffer's planes on 0 to 3, the maps on 4 to 6.
// endCapture() and render() both take the list from here, so assigned and bound units cannot drift
// apart.
std::array<TextureInput, 7> SkyLight::passInputs(const GBuffer *gBuffer) const
{
    // The units are assigned before any G-buffer exists; only the uniform names are read then.
    const auto plane = [gBuffer](const Texture GBuffer::*member) { return gBuffer ? &(gBuffer->*member) : nullptr; };
    return {{{"aldebo", plane(&GBuffer::albedo)},
             {"normal", plane(&GBuffer::normal)},
             {"matInfo", plane(&GBuffer::matInfo)},
             {"depth", plane(&GBuffer::depth)},
             {"BRDFTexture", &brdfLut},
             {"prefilterCubemap", &prefilterMap},
             {"irradianceCubemap", &irradianceMap}}};
}

// Draws into whatever framebuffer, viewport and blend state the caller has set, and leaves its
// program and vertex array bound.
void SkyLight::render(const GBuffer &gBuffer, const float *camPos, const float *invViewProj)
{
    glUseProgram(skyLightShader.program);
    skyLightShader.setVec3("camPos", camPos);
    skyLightShader.setMat4("invViewProj", invViewProj);

    bindTextureInputs(passInputs(&gBuffer));

    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
