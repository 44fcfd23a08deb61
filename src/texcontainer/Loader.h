#pragma once

#include "texcontainer/Container.h"
#include "texcontainer/TextureData.h"

#include <cstddef>
#include <string>

namespace texcontainer {

// Outcome of reading a container: the texture (empty on failure), the container its signature
// named (None when no signature matched), and on failure the reason in words.
struct LoadResult {
    TextureData texture;
    Container container = Container::None;
    std::string error;
};

// Reads a DDS, KMG or KTX 1 container from memory, recognised by its signature (DDS first, then
// KMG, then KTX). The bytes are untrusted: anything unrecognised, truncated, inconsistent or in
// an unknown format gives an empty texture, and nothing is read outside [data, data + size).
TextureData load(const void* data, std::size_t size);
LoadResult tryLoad(const void* data, std::size_t size);

// The same for a whole file ("cannot open file", "empty file" as reasons of their own).
TextureData loadFile(const std::string& path);
LoadResult tryLoadFile(const std::string& path);

} // namespace texcontainer
