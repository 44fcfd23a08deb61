#pragma once

// Turns float images into container-ready textures: box-filtered mip chains down to 1x1, then
// 8-bit or block-compressed (libsquish) texels.

#include "Image.h"

#include "texcontainer/TextureData.h"

#include <vector>

namespace scenegen {

enum class TextureKind {
    Colour,    // linear base colour in rgb, written sRGB-encoded
    Normal,    // tangent-space unit vector in rgb, written as n * 0.5 + 0.5
    Linear,    // data in [0, 1] per channel (the composite map)
};

enum class TextureStorage {
    Rgba8,     // FORMAT_RGBA8_SRGB_PACK8 for colour, FORMAT_RGBA8_UNORM_PACK8 otherwise
    Bc1,       // FORMAT_RGB_DXT1_SRGB_BLOCK8 for colour, FORMAT_RGB_DXT1_UNORM_BLOCK8 otherwise
};

// Level 0 and every smaller level, each axis halved (never below 1) by averaging; normal maps are
// renormalised per level so that minified bumps flatten instead of shortening the normals.
std::vector<Image> mipChain(Image level0, TextureKind kind);

texcontainer::TextureData encodeTexture(const std::vector<Image> &levels, TextureKind kind, TextureStorage storage);


} // namespace scenegen
