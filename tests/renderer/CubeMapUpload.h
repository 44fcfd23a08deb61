#pragma once

// Synthetic environments onto the GPU and cube-map levels back, for the image-based-lighting tests.

#include "renderer/IblReference.h"

#include <cstdint>
#include <vector>

class SkyLight;
class Texture;

namespace vantorel::test::ibl {

// An RGBA16F cube map with a full mipmap chain (box-filtered by the driver) made from `image`,
// edges clamped, as the environment maps are. The texels as stored (half floats) read back into
// `stored`.
bool uploadEnvironment(Texture &environment, const CubeImage &image, CubeImage *stored);

// One level of a cube-map texture as RGB floats.
CubeImage readCube(std::uint32_t texture, int level, int size);

// Every map of a sky light as stored (half floats), byte for byte: the BRDF table, the
// irradiance map and prefilter levels 0 to 4.
std::vector<std::uint8_t> skyLightMapBytes(const SkyLight &skyLight);

} // namespace vantorel::test::ibl
