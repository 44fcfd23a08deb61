/*
 * Hands the inherited lookup its key member and Material::load as loader.
 */
#include "assets/MaterialCache.h"

Material *MaterialCache::get(const char *path)
{
    return find(path, &Material::path, [&](Material &material) { return material.load(path); });
}
