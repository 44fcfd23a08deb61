#pragma once

#include "texcontainer/Container.h"
#include "texcontainer/InputFile.h"
#include "texcontainer/TextureData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace texcontainer {

// Outcome of reading a container: the texture (empty on failure), the container its signature
// named (None when no signature matched), and on failure the reason in words.
struct LoadResult {
    TextureData texture;
    Container container = Container::None;
    std::string error;
    // Where the file's own format needed reading into a sized one (a KTX file's unsized
    // GL_RGBA...): how it was read, e.g. "unsized GL_RGBA, read as GL_RGBA8"; else empty.
    std::string formatNote;
};

// Reads a DDS, KMG or KTX 1 container from memory, recognised by its signature (DDS first, then
// KMG, then KTX). The bytes are untrusted: anything unrecognised, truncated, inconsistent or in
// an unknown format gives an empty texture, and nothing is read outside [data, data + size).
TextureData load(const void *data, std::size_t size);
LoadResult tryLoad(const void *data, std::size_t size);

// Anything from 2 GiB up is refused unread: sizes are signed 32-bit values in what reads these
// files, and no texture OpenGL takes comes near.
constexpr std::uintmax_t kMaxFileSize = 0x7FFFFFFF;

// The size of the file at `path` when it may be read as an untrusted input: a regular file (a
// FIFO blocks its reader, a device never ends) under 2 GiB. Otherwise nothing, with "cannot open
// file", "not a regular file" or "file too large" in `error`. Asked before the file is opened.
std::optional<std::uintmax_t> inputFileSize(const std::string &path, std::string &error);

// The same for a whole file ("cannot open file", "empty file" as reasons of their own).
TextureData loadFile(const std::string &path);
LoadResult tryLoadFile(const std::string &path);
// The same for a file opened already; its body is read only when the header is accepted.
LoadResult tryLoadInput(InputFile &file);

} // namespace texcontainer
