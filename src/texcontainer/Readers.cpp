/*
 * Puts the shape a reader took from a header through its checks, then allocates. allocateTexture
 * lets checkedStorageSize settle validity, overflow and available bytes first, so a refused shape
 * reserves no memory.
 */
#include "texcontainer/Readers.h"

namespace texcontainer::detail {

std::uint64_t checkedStorageSize(const Shape &shape, std::uint64_t available, std::string &error)
{
    if (const char *problem = TextureData::shapeProblem(
            shape.target, shape.format, shape.extent, shape.layers, shape.faces, shape.levels)) {
        error = problem;
        return 0;
    }
    const std::uint64_t required = TextureData::storageSize(
        shape.target, shape.format, shape.extent, shape.layers, shape.faces, shape.levels);
    // The shape has already passed, so 0 here stands for an overflow or a total above the storage
    // limit.
    if (required == 0) {
        error = "texture size overflows";
        return 0;
    }
    if (required > available) {
        error = "truncated texel data: needs " + std::to_string(required) + " bytes, has " + std::to_string(available);
        return 0;
    }
    return required;
}

bool allocateTexture(const Shape &shape, std::uint64_t available, TextureData &out, std::string &error)
{
    if (checkedStorageSize(shape, available, error) == 0)
        return false;
    out = TextureData(TextureData::Uninitialized{}, shape.target, shape.format, shape.extent, shape.layers,
        shape.faces, shape.levels);
    // The constructor returns no status; an empty texture is how a failed allocation shows.
    if (out.empty()) {
        error = "out of memory";
        return false;
    }
    return true;
}

} // namespace texcontainer::detail
