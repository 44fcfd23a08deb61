#pragma once

#include "texcontainer/Container.h"
#include "texcontainer/TextureData.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace texcontainer {

// 64-bit FNV-1a.
std::uint64_t fnv1a64(const void *data, std::size_t size);

// The report vantorel-texinfo prints for one texture: file, container, target, format, extent,
// layers, faces, levels, then one "image: LAYER FACE LEVEL BYTES CHECKSUM" line per image in
// storage order (checksum: fnv1a64 as 16 lower-case hex digits). A `formatNote` (LoadResult's)
// follows the format in brackets.
void printTextureInfo(std::ostream &out, const std::string &path, Container container, const TextureData &texture,
    const std::string &formatNote = std::string());

// Loads every path and prints its report to `out`, or "error: PATH: REASON" to `err`.
// Returns the process exit code: 1 when any file failed, else 0.
int printTextureFiles(const std::vector<std::string> &paths, std::ostream &out, std::ostream &err);

} // namespace texcontainer
