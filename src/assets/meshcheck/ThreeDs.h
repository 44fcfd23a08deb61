#pragma once

#include <cstddef>

namespace meshcheck {

// Whether a 3DS file's keyframer nodes nest within the limit. Chunks: a 16-bit ID and a 32-bit
// length (its header included); the keyframer (0xB000) holds a chunk per node (0xB001 to 0xB007),
// each with its ID (0xB030) and a header (0xB010: name, two flags, then the parent's ID, 0xFFFF
// for none). A node without an ID chunk takes its place in the list.
bool threeDsNestsWithin(const char *bytes, std::size_t size);

} // namespace meshcheck
