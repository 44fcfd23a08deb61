#pragma once

#include "texcontainer/Format.h"
#include "texcontainer/Target.h"
#include "texcontainer/TextureData.h"

#include <cstdint>
#include <vector>

class Texture;

// The texels of the 2D or cube-map texture `id` as the driver returns them in `format` (converted
// from what is stored, as glGetTexImage converts): every face of `levels` levels from firstLevel
// (the result's level 0), first row = OpenGL's row 0. Depth textures read as
// FORMAT_D32_SFLOAT_PACK32. Empty for compressed formats, other targets or levels without storage.
// Leaves the target of the active unit unbound.
texcontainer::TextureData readTexture(std::uint32_t id, texcontainer::Target target, texcontainer::Format format,
                                      std::uint32_t firstLevel, std::uint32_t levels);

// Levels 0 to levels - 1 of a texture.
texcontainer::TextureData readTexture(const Texture &texture, texcontainer::Format format, std::uint32_t levels = 1);

// Level 0 of a texture as floats, for a format of 32-bit float channels (FORMAT_RGB32_SFLOAT_PACK32,
// FORMAT_D32_SFLOAT_PACK32, ...): every face in turn, channels interleaved.
std::vector<float> readTextureFloats(const Texture &texture, texcontainer::Format format);
