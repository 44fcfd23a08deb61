#pragma once

#include <cstddef>

namespace meshcheck {

// Whether an AC3D file's objects nest within the limit: each "OBJECT" line is followed, past its
// own data, by "kids N" and then its N children.
bool ac3dNestsWithin(const char *bytes, std::size_t size);

} // namespace meshcheck
