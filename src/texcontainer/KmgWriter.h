#pragma once

#include "texcontainer/TextureData.h"

#include <cstdint>
#include <vector>

namespace texcontainer {

// A KMG 100 file: target, format and effective swizzle stored as numbers, so every texture reads
// back exactly. Empty for an empty texture.
std::vector<std::uint8_t> saveKmg(const TextureData &texture);

} // namespace texcontainer
