/*
 * Builds one sphere, copies it along rows with the vertices themselves shifted, and gives each row
 * a mesh and a root node that lifts it. The writer collects all this and returns the finished
 * binary file.
 */
#include "BenchModel.h"

#include "GltfWriter.h"
#include "SphereMesh.h"

namespace scenegen {

std::string benchModelGlb()
{
    constexpr int kRows = 20, kColumns = kBenchModelPrimitives / kRows;
    constexpr int kSegments = 40, kRings = 26; // segments x (2 rings - 2) triangles
    static_assert(kSegments * (2 * kRings - 2) == kBenchModelTrianglesPerPrimitive);
    GltfWriter writer;
    std::vector<int> materials;
    for (int m = 0; m < 8; ++m) {
        GltfMaterial material;
        material.baseColorFactor = glm::vec4(0.2f + 0.1f * float(m), 0.5f, 0.9f - 0.1f * float(m), 1.0f);
        // Metallic alternates between 0 and 1 while roughness climbs from 0.2 to 0.9, so the eight
        // differ.
        material.metallicFactor = float(m % 2);
        material.roughnessFactor = 0.2f + 0.1f * float(m);
        materials.push_back(writer.addMaterial(material));
    }
    const MeshData sphere = welded(buildSphere(kSegments, kRings));
    for (int row = 0; row < kRows; ++row) {
        std::vector<GltfPrimitive> primitives;
        for (int column = 0; column < kColumns; ++column) {
            MeshData moved = sphere;
            for (MeshVertex &v : moved.vertices)
                v.position += glm::vec3(2.5f * float(column), 0.0f, 0.0f);
            // Row 1 starts at 25 % 8 = 1, so the material sequence runs on across rows.
            primitives.push_back({std::move(moved), materials[std::size_t((row * kColumns + column) % 8)], true});
        }
        GltfNode node;
        node.name = "row " + std::to_string(row);
        node.mesh = writer.addMesh(node.name, std::move(primitives));
        node.translation = glm::vec3(0.0f, 2.5f * float(row), 0.0f);
        writer.roots.push_back(writer.addNode(node));
    }
    return writer.glb();
}

} // namespace scenegen
