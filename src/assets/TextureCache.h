#pragma once

#include "assets/ResourceCache.h"
#include "gpu/Texture.h"

#include <cstdint>

// Textures loaded from files, once per path, for materials. The load options of the first
// request for a path are the ones that count.
class TextureCache : public ResourceCache<TextureCache, Texture> {
public:
    // The cached texture for `path`, else Texture::loadFromFile with these options; null when
    // that fails or no cache exists. The pointer stays valid until destroy().
    static Texture *get(const char *path, bool srgb, std::uint32_t minFilter, std::uint32_t magFilter,
                        float maxAnisotropy, bool generateMipmaps,
                        texcontainer::Target requiredTarget = texcontainer::TARGET_INVALID);
};
