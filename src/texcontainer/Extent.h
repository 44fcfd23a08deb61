#pragma once

#include <cstdint>

namespace texcontainer {

// Size of an image or of a compression block in texels; every axis is at least 1 for a real image.
struct Extent {
    std::uint32_t x = 1, y = 1, z = 1;
};

inline bool operator==(const Extent &a, const Extent &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Extent &a, const Extent &b) { return !(a == b); }

} // namespace texcontainer
