#pragma once

#include "assets/Material.h"
#include "assets/ResourceCache.h"

// Shared materials, once per material file path, for render objects that share theirs.
// Private materials never enter it.
class MaterialCache : public ResourceCache<MaterialCache, Material> {
public:
    // The cached material for `path`, else Material::load; null when that fails or no cache exists.
    static Material *get(const char *path);
};
