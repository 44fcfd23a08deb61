/*
 * Meshes are matched by their path member; Mesh::load fills new ones.
 */
#include "assets/MeshCache.h"

Mesh *MeshCache::get(const char *path)
{
    return find(path, &Mesh::path, [&](Mesh &mesh) { return mesh.load(path); });
}
