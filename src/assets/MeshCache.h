#pragma once

#include "assets/Mesh.h"
#include "assets/ResourceCache.h"

// Meshes loaded from model files, once per path, for render objects.
class MeshCache : public ResourceCache<MeshCache, Mesh> {
public:
    // The cached mesh for `path`, else Mesh::load; null when that fails or no cache exists.
    static Mesh *get(const char *path);
};
