#pragma once

#include "texcontainer/TextureData.h"

#include <cstdint>
#include <vector>

namespace texcontainer {

// A DDS file: a legacy header (FourCC or bit masks) where the format has one and the target is
// neither 1D nor an array, else the DX10 extension ('GLI1' with a private DXGI number for formats
// DXGI lacks). Rectangle targets are stored as 2D ones, 1-layer arrays read back as non-arrays.
// Empty for an empty texture.
std::vector<std::uint8_t> saveDds(const TextureData &texture);

} // namespace texcontainer
