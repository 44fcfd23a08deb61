/*
 * Supplies the generic cache lookup with the texture's key member and a loader that runs only on a
 * miss.
 */
#include "assets/TextureCache.h"

Texture *TextureCache::get(const char *path, bool srgb, std::uint32_t minFilter, std::uint32_t magFilter,
                           float maxAnisotropy, bool generateMipmaps, texcontainer::Target requiredTarget)
{
    // The lambda runs before find returns, so capturing the arguments by reference is enough.
    return find(path, &Texture::name, [&](Texture &texture) {
        return texture.loadFromFile(path, srgb, minFilter, magFilter, maxAnisotropy, generateMipmaps, requiredTarget);
    });
}
