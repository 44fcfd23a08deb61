#pragma once

#include <cstddef>

namespace meshcheck {

// Whether a Blitz3D file's nodes nest within the limit. Chunks: a 4-byte tag and a 32-bit length
// of what follows; a NODE chunk holds a name (ending in a zero byte), 10 floats, then its chunks,
// NODE chunks among them.
bool blitz3dNestsWithin(const char *bytes, std::size_t size);

} // namespace meshcheck
