/*
 * Builds a G-buffer one row high, with a texel for each given surface, so that the sky light can
 * be run on known input and its result read back as floats. The create step uploads the surfaces,
 * then records in storedSurfaces the values the textures really hold after rounding, so that an
 * expected result can start from the same numbers as the shader. It ends by clearing the two light
 * targets, and addSkyLight blends into them, so create must have succeeded first and repeated
 * calls add up.
 */
#include "HandMadeGBuffer.h"

#include "gpu/GlName.h"
#include "gpu/Shader.h"
#include "gpu/TextureReadback.h"
#include "renderer/SkyLight.h"

#include <glad/gl.h>

#include <cmath>
#include <cstdint>

namespace vantorel::test {

namespace {

using namespace texcontainer;

// Nearest filtering keeps neighbouring texels, which are unrelated surfaces, from mixing.
bool createTarget(Texture &texture, int width, Format format)
{
    return texture.createDynamic(width, 1, 1, format, TARGET_2D, GL_NEAREST, GL_NEAREST, 0.0f, false);
}

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5, which lround takes up to 128.
std::uint8_t unorm8(float v) { return std::uint8_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

std::uint8_t srgb8(float linear)
{
    // Clamped before the curve, so pow never sees a negative base. Linear 0.5 encodes to about
    // 0.735, stored as 188.
    const float l = std::fmin(std::fmax(linear, 0.0f), 1.0f);
    return unorm8(l <= 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f);
}

// The texels of `texture` as a shader's texelFetch returns them: for an sRGB texture decoded the
// driver's way, which on llvmpipe is an approximation a few tenths of a percent off the curve.
std::vector<float> fetchedTexels(const Texture &texture, int width)
{
    // A 32-bit float target, so the copy adds no 8-bit rounding of its own to the decoded values.
    Texture copy;
    Fbo target;
    Shader shader;
    // An empty result means a failure here; create checks for it.
    if (!createTarget(copy, width, FORMAT_RGBA32_SFLOAT_PACK32) || !target.attachTexture(&copy) || !target.create(false)
        || !shader.create("data/shaders/postfx.vert", "data/shaders/bench/copy.frag"))
        return {};
    const VertexArrayName vao = VertexArrayName::generate();
    target.bind();
    glViewport(0, 0, width, 1);
    glUseProgram(shader.program);
    shader.setInt("source", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readTextureFloats(copy, FORMAT_RGBA32_SFLOAT_PACK32);
}

} // namespace

bool HandMadeGBuffer::create(const std::vector<SurfaceTexel> &surfaces, Format lightFormat)
{
    width = int(surfaces.size());
    if (!createTarget(gBuffer.albedo, width, FORMAT_RGBA8_SRGB_PACK8) || !createTarget(gBuffer.normal, width, FORMAT_RGBA16_SFLOAT_PACK16)
        || !createTarget(gBuffer.matInfo, width, FORMAT_RGBA8_UNORM_PACK8) || !createTarget(gBuffer.depth, width, FORMAT_D24_UNORM_PACK32)
        || !createTarget(diffuseLight, width, lightFormat) || !createTarget(specularLight, width, lightFormat))
        return false;

    std::vector<std::uint8_t> albedo, matInfo;
    std::vector<float> normal, depth;
    for (const SurfaceTexel &s : surfaces) {
        // The texture is sRGB and the upload does not encode, so the bytes must already be on the
        // curve.
        albedo.insert(albedo.end(), {srgb8(s.baseColor.r), srgb8(s.baseColor.g), srgb8(s.baseColor.b), 255});
        normal.insert(normal.end(), {s.normal.x, s.normal.y, s.normal.z, 0.0f});
        // One texel has no normal spread: both lights' pixel roughness is the surface's.
        matInfo.insert(matInfo.end(), {unorm8(s.roughness), unorm8(s.metallic), unorm8(s.occlusion), unorm8(s.roughness)});
        depth.push_back(s.depth);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, gBuffer.albedo.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, albedo.data());
    glBindTexture(GL_TEXTURE_2D, gBuffer.normal.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, 1, GL_RGBA, GL_FLOAT, normal.data());
    glBindTexture(GL_TEXTURE_2D, gBuffer.matInfo.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, matInfo.data());
    glBindTexture(GL_TEXTURE_2D, gBuffer.depth.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, 1, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    const std::vector<float> storedColours = fetchedTexels(gBuffer.albedo, width);
    if (storedColours.empty())
        return false;
    const std::vector<float> storedNormals = readTextureFloats(gBuffer.normal, FORMAT_RGBA32_SFLOAT_PACK32);
    const std::vector<float> storedDepths = readTextureFloats(gBuffer.depth, FORMAT_D32_SFLOAT_PACK32);
    storedSurfaces.clear();
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        SurfaceTexel s;
        s.baseColor = {storedColours[i * 4], storedColours[i * 4 + 1], storedColours[i * 4 + 2]};
        s.normal = {storedNormals[i * 4], storedNormals[i * 4 + 1], storedNormals[i * 4 + 2]};
        // Plain unorm bytes decode as byte / 255, so no readback is needed: a roughness of 0.5
        // becomes 128 / 255, about 0.502.
        s.roughness = float(matInfo[i * 4]) / 255.0f;
        s.metallic = float(matInfo[i * 4 + 1]) / 255.0f;
        s.occlusion = float(matInfo[i * 4 + 2]) / 255.0f;
        s.depth = storedDepths[i];
        storedSurfaces.push_back(s);
    }

    if (!lightBuffer.attachTexture(&diffuseLight) || !lightBuffer.attachTexture(&specularLight) || !lightBuffer.create(false))
        return false;
    lightBuffer.bind();
    glViewport(0, 0, width, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void HandMadeGBuffer::addSkyLight(SkyLight &skyLight, const float *camPos)
{
    lightBuffer.bind();
    glViewport(0, 0, width, 1);
    // One plus one blending adds the sky light to what the targets hold. Afterwards blending is
    // off and the depth test is GL_LESS, whatever they were before.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    skyLight.render(gBuffer, camPos, kIdentityMatrix);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

// Three floats per texel, so texel i starts at 3 * i.
std::vector<float> HandMadeGBuffer::diffuse() const { return readTextureFloats(diffuseLight, FORMAT_RGB32_SFLOAT_PACK32); }

std::vector<float> HandMadeGBuffer::specular() const { return readTextureFloats(specularLight, FORMAT_RGB32_SFLOAT_PACK32); }

// The position of a texel's centre when clip space is world space, matching the identity matrix
// addSkyLight passes. With width 4, texel 0 lies at x = 0.125 * 2 - 1 = -0.75; y is 0, the middle
// of the single row, and depth 0.5 gives z = 0.
glm::vec3 texelPosition(int x, int width, float depth)
{
    return {(float(x) + 0.5f) / float(width) * 2.0f - 1.0f, 0.0f, depth * 2.0f - 1.0f};
}

} // namespace vantorel::test
