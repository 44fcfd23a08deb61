/*
 * Keeps a cube map as float RGB images, one per face and level, and converts it to and from
 * textures. Level 0 is filled by render, which overwrites it, or by splat, which adds to it;
 * buildMipChain then derives the smaller levels. encode writes the levels as they stand, so the
 * chain must be built before it is called.
 */
#include "envmap/HdrCubeMap.h"

#include "envmap/CubeMapLayout.h"
#include "envmap/HalfFloat.h"
#include "envmap/Parallel.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace envmap {

// Sizes halve, rounding down, to 1: 8 gives 8, 4, 2, 1. size must be at least 1, since render and
// splat read sizes[0]. The texels start black, which splat relies on to accumulate.
HdrCubeMap::HdrCubeMap(int size)
{
    for (int s = size; s >= 1; s /= 2)
        sizes.push_back(s);
    for (auto &face : images)
        for (int s : sizes)
            face.emplace_back(size_t(s) * size_t(s), glm::vec3(0.0f));
}

// Each texel becomes the mean of a k x k grid of radiance samples, with k chosen by samples for
// the direction of the texel's centre.
void HdrCubeMap::render(const Radiance &radiance, const SampleCount &samples)
{
    const int n = sizes[0];
    const float texelAngle = 2.0f / float(n); // at the face centre; smaller towards the corners
    // The rows of the six faces form one range: with n = 4, row 9 is row 1 of face 2. A call
    // writes only the texels of its own row, so the order of rows does not matter.
    parallelFor(kCubeFaces * n, [&](int row) {
        const int face = row / n, y = row % n;
        for (int x = 0; x < n; ++x) {
            const float sc = (2.0f * (float(x) + 0.5f)) / float(n) - 1.0f;
            const float tc = (2.0f * (float(y) + 0.5f)) / float(n) - 1.0f;
            // At least one sample is taken, which also keeps the division by k * k from being one
            // by 0.
            const int k = std::max(1, samples(glm::normalize(cubeFaceDirection(face, sc, tc)), texelAngle));
            glm::vec3 sum(0.0f);
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    // Samples sit at the centres of the k x k cells of a texel. With n = 4 and k =
                    // 2, texel 0 spans -1 to -0.5 and is sampled at -0.875 and -0.625.
                    const float u = (float(x) + (float(i) + 0.5f) / float(k)) * 2.0f / float(n) - 1.0f;
                    const float v = (float(y) + (float(j) + 0.5f) / float(k)) * 2.0f / float(n) - 1.0f;
                    sum += radiance(glm::normalize(cubeFaceDirection(face, u, v)));
                }
            texel(face, 0, x, y) = sum / float(k * k);
        }
    });
}

// Spreads the energy over the four nearest texels by bilinear weights. Dividing by a texel's solid
// angle turns its share into radiance, so radiance times solid angle, summed over the texels,
// gives the energy back.
void HdrCubeMap::splat(glm::vec3 direction, glm::vec3 energy)
{
    const int n = sizes[0];
    const CubeFaceCoord c = cubeFaceCoord(direction);
    // Texel centres lie at half steps, hence the 0.5. With n = 4, s = 0.5 gives fx = 1.5, and
    // columns 1 and 2 take half each.
    const float fx = c.s * float(n) - 0.5f, fy = c.t * float(n) - 0.5f;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // A share that falls past the face's edge goes to the edge texel instead of the
            // neighbouring face. The weights still add up to 1, so no energy is lost.
            const int x = std::clamp(x0 + i, 0, n - 1), y = std::clamp(y0 + j, 0, n - 1);
            const float w = (i ? ax : 1.0f - ax) * (j ? ay : 1.0f - ay);
            texel(c.face, 0, x, y) += energy * (w / cubeTexelSolidAngle(n, x, y));
        }
}

// Levels below first are kept as they are, so a cube map decoded with three levels is completed
// with first = 3. Level 0 has no finer level to average and is never rebuilt.
void HdrCubeMap::buildMipChain(int first)
{
    // Levels must be built in rising order, since each is averaged from the one just before it.
    for (int level = std::max(first, 1); level < levelCount(); ++level) {
        // n is half the finer size rounded down, so 2 * x + 1 and 2 * y + 1 stay inside the finer
        // level.
        const int n = sizes[level];
        for (int face = 0; face < kCubeFaces; ++face)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    texel(face, level, x, y) =
                        0.25f * (texel(face, level - 1, 2 * x, 2 * y) + texel(face, level - 1, 2 * x + 1, 2 * y) +
                                 texel(face, level - 1, 2 * x, 2 * y + 1) +
                                 texel(face, level - 1, 2 * x + 1, 2 * y + 1));
    }
}

bool HdrCubeMap::canEncode(texcontainer::Format format)
{
    using namespace texcontainer;
    return format == FORMAT_RGBA16_SFLOAT_PACK16 || format == FORMAT_RG11B10_UFLOAT_PACK32
        || format == FORMAT_RGB9E5_UFLOAT_PACK32;
}

texcontainer::TextureData HdrCubeMap::encode(texcontainer::Format format) const
{
    using namespace texcontainer;
    // An empty texture stands for failure, both here and when the texture itself could not be
    // made.
    if (!canEncode(format))
        return {};
    const uint32_t n = uint32_t(size());
    TextureData texture(TARGET_CUBE, format, Extent{n, n, 1}, 1, 6, uint32_t(levelCount()));
    if (texture.empty())
        return texture;
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < levelCount(); ++level) {
            // Texels are written back to back, 8 bytes each for half floats and 4 for the packed
            // formats; out moves on by what was written.
            uint8_t *out = texture.data(0, uint32_t(face), uint32_t(level));
            for (const glm::vec3 &c : images[face][level]) {
                if (format == FORMAT_RGBA16_SFLOAT_PACK16) {
                    const uint16_t h[4] = {floatToHalf(c.r), floatToHalf(c.g), floatToHalf(c.b), floatToHalf(1.0f)};
                    std::memcpy(out, h, sizeof h); // little-endian, as the containers store it
                    out += sizeof h;
                } else {
                    const uint32_t packed = format == FORMAT_RG11B10_UFLOAT_PACK32 ? packR11G11B10F(c.r, c.g, c.b)
                                                                                    : packRgb9e5(c.r, c.g, c.b);
                    std::memcpy(out, &packed, sizeof packed);
                    out += sizeof packed;
                }
            }
        }
    return texture;
}

// Gives nothing for a texture that is no six-faced cube or whose format is not listed here. An
// alpha channel is dropped, and encode writes 1 in its place.
std::optional<HdrCubeMap> HdrCubeMap::decode(const texcontainer::TextureData &cube)
{
    using namespace texcontainer;
    if (cube.empty() || cube.target() != TARGET_CUBE || cube.faces() != 6)
        return std::nullopt;
    const Format format = cube.format();
    int channels = 0, bytesPerChannel = 0;
    switch (format) {
    case FORMAT_RGB16_SFLOAT_PACK16: channels = 3; bytesPerChannel = 2; break;
    case FORMAT_RGBA16_SFLOAT_PACK16: channels = 4; bytesPerChannel = 2; break;
    case FORMAT_RGB32_SFLOAT_PACK32: channels = 3; bytesPerChannel = 4; break;
    case FORMAT_RGBA32_SFLOAT_PACK32: channels = 4; bytesPerChannel = 4; break;
    // One channel marks a packed format: a single 4-byte word holds all three colours, and the
    // stride below still comes out right.
    case FORMAT_RG11B10_UFLOAT_PACK32:
    case FORMAT_RGB9E5_UFLOAT_PACK32: channels = 1; bytesPerChannel = 4; break;
    default: return std::nullopt;
    }
    const int n = int(cube.extent(0).x);
    HdrCubeMap map(n);
    // Levels the texture lacks stay black from the constructor. The caller has to pass the
    // texture's level count to buildMipChain to fill them.
    const int levels = std::min(int(cube.levels()), map.levelCount());
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < levels; ++level) {
            const uint8_t *in = cube.data(0, uint32_t(face), uint32_t(level));
            for (glm::vec3 &texel : map.images[face][level]) {
                float rgb[3];
                if (channels == 1) {
                    uint32_t packed;
                    std::memcpy(&packed, in, 4);
                    if (format == FORMAT_RG11B10_UFLOAT_PACK32)
                        unpackR11G11B10F(packed, rgb);
                    else
                        unpackRgb9e5(packed, rgb);
                } else {
                    // Only three channels are read, but in moves on by the full texel, so the
                    // fourth is stepped over: 8 bytes for a texel of four halves.
                    for (int c = 0; c < 3; ++c) {
                        if (bytesPerChannel == 2) {
                            uint16_t h;
                            std::memcpy(&h, in + 2 * c, 2);
                            rgb[c] = halfToFloat(h);
                        } else {
                            std::memcpy(&rgb[c], in + 4 * c, 4);
                        }
                    }
                }
                texel = glm::vec3(rgb[0], rgb[1], rgb[2]);
                in += channels * bytesPerChannel;
            }
        }
    return map;
}

} // namespace envmap
