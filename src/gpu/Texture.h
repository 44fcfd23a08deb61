#pragma once

#include "gpu/GlName.h"
#include "texcontainer/Format.h"
#include "texcontainer/GlTranslator.h"
#include "texcontainer/Loader.h"
#include "texcontainer/Target.h"

#include <array>
#include <cstdint>
#include <string>

namespace texcontainer {
class TextureData;
}

// One OpenGL texture object with immutable storage: its size, format and level count are fixed
// when the storage is allocated, so only resize() changes them, by making a new texture object.
// Either loaded from a KTX, DDS or KMG file with every layer, face and level it holds, or created
// empty (a dynamic texture) for rendering into.
class Texture {
public:
    Texture() = default;
    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;
    // The name goes with the object; one assigned to deletes its own first.
    Texture(Texture &&) = default;
    Texture &operator=(Texture &&) = default;

    // On success the texture stays bound to its target on the active unit. With `srgb` the 8-bit
    // and S3TC/ETC2 colour formats are stored as their sRGB variants. maxAnisotropy applies only
    // when above 0. Logs "Failed to load texture: " and returns false when the file is missing,
    // empty, not a regular file, not a readable container, 2 GiB or larger, or holds another
    // target than `requiredTarget` (any when TARGET_INVALID); logs "Failed to create texture: "
    // when it holds a rectangle texture or OpenGL cannot store it (format, size, a GL error after
    // the upload: then no name is kept). `loadError` says why in words.
    bool loadFromFile(const char *path, bool srgb, std::uint32_t minFilter, std::uint32_t magFilter,
                      float maxAnisotropy, bool generateMipmaps,
                      texcontainer::Target requiredTarget = texcontainer::TARGET_INVALID);
    // The same for a texture read already, from the file `path` (a panorama converted in memory):
    // a non-empty read.error fails as an unreadable file does, with the same log entry.
    bool loadFromData(texcontainer::LoadResult read, const char *path, bool srgb, std::uint32_t minFilter,
                      std::uint32_t magFilter, float maxAnisotropy, bool generateMipmaps,
                      texcontainer::Target requiredTarget = texcontainer::TARGET_INVALID);

    // Why `texture` cannot stand where `requiredTarget` is required ("holds a TARGET_2D texture, not
    // a TARGET_CUBE"); empty when it can, or when any target will do (TARGET_INVALID).
    static std::string targetProblem(const texcontainer::TextureData &texture, texcontainer::Target requiredTarget);

    // Storage for `levels` levels of width x height (six faces for TARGET_CUBE), contents
    // undefined; stays bound on success. Compressed formats are refused with a message, targets
    // other than TARGET_2D and TARGET_CUBE without one (the name made stays in `id`).
    bool createDynamic(std::int32_t width, std::int32_t height, std::int32_t levels, texcontainer::Format format,
                       texcontainer::Target target, std::uint32_t minFilter, std::uint32_t magFilter,
                       float maxAnisotropy, bool generateMipmaps);

    // Re-creates a dynamic texture at a new size under a new name, with the same format, target,
    // level count and filters but no anisotropy. Framebuffers using it must be rebuilt.
    void resize(std::int32_t width, std::int32_t height);

    static constexpr std::uint32_t kNearest = 0x2600; // GL_NEAREST

    TextureName id;
    std::uint32_t minFilter = kNearest;
    std::uint32_t magFilter = kNearest;
    std::uint32_t levels = 0; // given to createDynamic; 0 for a loaded texture
    texcontainer::Format format = texcontainer::FORMAT_UNDEFINED;
    texcontainer::Target target = texcontainer::TARGET_INVALID;
    texcontainer::GlFormat glFormat;         // internal format, external format and pixel type
    std::array<std::uint32_t, 4> swizzles{}; // GL_TEXTURE_SWIZZLE_R, _G, _B, _A
    std::string name;                        // the file path; empty for a dynamic texture
    std::string loadError;                   // why the last loadFromFile failed, e.g. "empty file"

private:
    bool upload(const texcontainer::TextureData &texture, bool srgb, std::uint32_t minFilter,
                std::uint32_t magFilter);
    void applyFilters(std::uint32_t glTarget, float maxAnisotropy) const;
};
