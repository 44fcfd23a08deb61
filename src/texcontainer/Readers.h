#pragma once

#include "texcontainer/TextureData.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The container readers behind load(). Each one is called only when its signature matched; it
// returns false with a reason when the file is refused, leaving `out` empty.
namespace texcontainer::detail {

bool readDds(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error);
bool readKmg(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error);
// `formatNote` says how an unsized internal format was read ("unsized GL_RGBA, read as GL_RGBA8").
bool readKtx(const std::uint8_t *data, std::size_t size, TextureData &out, std::string &error, std::string &formatNote);

struct Shape {
    Target target = TARGET_INVALID;
    Format format = FORMAT_UNDEFINED;
    Extent extent;
    std::uint32_t layers = 1;
    std::uint32_t faces = 1;
    std::uint32_t levels = 1;
};

// Validates the shape a header describes and returns the bytes of its storage when they fit in
// `available`; 0, with the reason in `error`, otherwise.
std::uint64_t checkedStorageSize(const Shape &shape, std::uint64_t available, std::string &error);

// Validates the shape (as checkedStorageSize) and allocates its storage uninitialised, so no
// allocation is ever larger than the input.
bool allocateTexture(const Shape &shape, std::uint64_t available, TextureData &out, std::string &error);

} // namespace texcontainer::detail
