/*
 * Turns a float image into texture texels in two steps: mipChain shrinks it level by level, then
 * encodeTexture converts each level to bytes and copies or block-compresses them. Averaging
 * happens on the float values, before the sRGB curve, so colour is filtered in linear light.
 * TextureKind steers both steps, so the same kind has to be passed to each.
 */
#include "TextureEncoding.h"

#include "envmap/Parallel.h"
#include "texcontainer/Srgb.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scenegen {
using envmap::parallelFor;

std::vector<Image> mipChain(Image level0, TextureKind kind)
{
    std::vector<Image> levels;
    levels.push_back(std::move(level0));
    // A 1024x512 image gives 11 levels: the height reaches 1 at 2x1, and one more step makes 1x1.
    while (levels.back().width() > 1 || levels.back().height() > 1) {
        // Refers into levels, so it must not be used after the push_back below, which may move the
        // storage.
        const Image &src = levels.back();
        Image dst(std::max(1, src.width() / 2), std::max(1, src.height() / 2));
        // An axis already at 1 has one texel to read, so a 2x1 level averages two texels, not
        // four.
        const int sx = src.width() > 1 ? 2 : 1, sy = src.height() > 1 ? 2 : 1;
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x) {
                glm::vec4 sum(0.0f);
                for (int j = 0; j < sy; ++j)
                    for (int i = 0; i < sx; ++i)
                        sum += src.at(x * sx + i, y * sy + j);
                sum /= float(sx * sy);
                if (kind == TextureKind::Normal) {
                    const glm::vec3 n(sum);
                    const float len = glm::length(n);
                    // Opposing normals can average to almost nothing; the straight-up vector then
                    // avoids a division by zero.
                    sum = glm::vec4(len > 1e-6f ? n / len : glm::vec3(0, 0, 1), 1.0f);
                }
                dst.at(x, y) = sum;
            }
        levels.push_back(std::move(dst));
    }
    return levels;
}

namespace {

// Rounds to nearest: a normal's zero component becomes 0.5, then 127.5, and is stored as 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::vector<uint8_t> toRgba8(const Image &image, TextureKind kind)
{
    std::vector<uint8_t> bytes(size_t(image.width()) * size_t(image.height()) * 4);
    uint8_t *out = bytes.data();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const glm::vec4 c = image.at(x, y);
            for (int k = 0; k < 3; ++k) {
                float v = c[k];
                if (kind == TextureKind::Colour)
                    v = texcontainer::linearToSrgb(v);
                else if (kind == TextureKind::Normal)
                    v = v * 0.5f + 0.5f;
                *out++ = toByte(v);
            }
            *out++ = 255;
        }
    return bytes;
}

void compressBc1(const std::vector<uint8_t> &rgba, int width, int height, uint8_t *blocks)
{
    // Rows of blocks in parallel: each writes its own bytes, so the result is the same for
    // any thread count. Range fit keeps the generator fast; its error is small on these maps.
    const int bw = (width + 3) / 4, bh = (height + 3) / 4;
    parallelFor(bh, [&](int by) {
        for (int bx = 0; bx < bw; ++bx) {
            uint8_t block[64];
            int mask = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const int x = bx * 4 + i, y = by * 4 + j;
                    const bool inside = x < width && y < height;
                    // Past the right or bottom edge the nearest edge texel is copied to keep the
                    // read in range, and its mask bit stays clear so that squish leaves it out of
                    // the fit. A 2x1 level sets only bits 0 and 1, a mask of 3.
                    const size_t src = (size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))) * 4;
                    std::memcpy(block + (j * 4 + i) * 4, rgba.data() + src, 4);
                    if (inside)
                        mask |= 1 << (j * 4 + i);
                }
            // A BC1 block takes 8 bytes, and blocks are stored row by row.
            squish::CompressMasked(block, mask, blocks + (size_t(by) * size_t(bw) + size_t(bx)) * 8,
                                   squish::kDxt1 | squish::kColourRangeFit);
        }
    });
}

} // namespace

// levels must not be empty, and each has to be the size the texture expects at that mip, as
// mipChain produces, because the writes below go by the image's own size.
texcontainer::TextureData encodeTexture(const std::vector<Image> &levels, TextureKind kind, TextureStorage storage)
{
    using namespace texcontainer;
    const bool colour = kind == TextureKind::Colour;
    const Format format = storage == TextureStorage::Bc1 ? (colour ? FORMAT_RGB_DXT1_SRGB_BLOCK8 : FORMAT_RGB_DXT1_UNORM_BLOCK8)
                                                         : (colour ? FORMAT_RGBA8_SRGB_PACK8 : FORMAT_RGBA8_UNORM_PACK8);
    TextureData texture(TARGET_2D, format, Extent{uint32_t(levels[0].width()), uint32_t(levels[0].height()), 1}, 1, 1,
                        uint32_t(levels.size()));
    for (size_t level = 0; level < levels.size(); ++level) {
        const Image &image = levels[level];
        const std::vector<uint8_t> rgba = toRgba8(image, kind);
        uint8_t *out = texture.data(0, 0, uint32_t(level));
        if (storage == TextureStorage::Bc1)
            compressBc1(rgba, image.width(), image.height(), out);
        else
            std::memcpy(out, rgba.data(), rgba.size());
    }
    return texture;
}

} // namespace scenegen
