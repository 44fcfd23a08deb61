#pragma once

// Synthetic environments onto the GPU and cube-map levels back, for the image-based-lighting tests.

#include "renderer/IblReference.h"

#include <cstdint>

class Texture;

namespace vantorel::test::ibl {

// An RGBA16F cube map with a full mipmap chain (box-filtered by the driver) made from `image`,
// edges clamped, as the environment maps are. The texels as stored (half floats) read back into
// `stored`.
bool uploadEnvironment(Texture &environment, const CubeImage &image, CubeImage *stored);

// One level of a cube-map texture as RGB floats.
CubeImage readCube(std::uint32_t texture, int level, int size);

} // namespace vantorel::test::ibl
