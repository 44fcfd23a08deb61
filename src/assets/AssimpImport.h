#pragma once

#include "assets/Mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>

#include <cstdint>
#include <string>
#include <vector>

struct aiMesh;
struct aiScene;

// A model file read by assimp behind the checks every model file gets: MeshFileCheck's before the
// import, regular files only for everything the import opens, assimp's data-structure validation
// before the post-processing steps, which read through what the file's reader built.
class AssimpImport {
public:
    enum class Result : std::uint8_t {
        Scene,  // `scene` holds at least one mesh
        NoMesh, // the file was read and holds no mesh at all
        Failed, // `error` says why
    };

    // Triangulation, normals where the file has none (flat), UV generation for other mappings and
    // flipped UVs: what every model file gets. The scene's meshes add assimp's tangent space.
    static constexpr unsigned kTriangleFlags =
        aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_GenUVCoords | aiProcess_FlipUVs;

    // Reads `path` and runs `postProcess` on it. The scene lives as long as this object.
    Result read(const char *path, unsigned postProcess);

    // Whether every face index names one of the mesh's vertices.
    static bool indicesInRange(const aiMesh &mesh);
    // The mesh's triangles, three indices each; points and lines, which triangulation leaves as
    // they are, are dropped.
    static std::vector<std::uint32_t> triangleIndices(const aiMesh &mesh);
    // Every vertex: position with w = 1, texture-coordinate channel 0, normal, tangent and
    // bitangent; what the import does not provide is zeros.
    static std::vector<MeshVertex> vertices(const aiMesh &mesh);

    const aiScene *scene = nullptr;
    // Why the read failed; never empty then. assimp's own text where it gives one.
    std::string error;

private:
    Assimp::Importer importer;
};
