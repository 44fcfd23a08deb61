#pragma once

#include "texcontainer/TextureData.h"

#include <cstdint>
#include <vector>

namespace texcontainer {

// A little-endian KTX 1.1 file: the (internal, external, type) triple of translateKtx, no
// key/value data, rows tightly packed and every image padded to 4 bytes, and as imageSize the
// padded bytes of all images of the level (for a plain cube map too, where the KTX specification
// counts one face). Empty for an empty texture.
std::vector<std::uint8_t> saveKtx(const TextureData &texture);

} // namespace texcontainer
