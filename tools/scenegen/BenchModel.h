#pragma once

// The benchmark's user model (vantorel-scenegen --bench-model): a million triangles in 500
// primitives with 8 materials, to time what a model's primitives cost beyond their triangles.

#include <string>

namespace scenegen {

constexpr int kBenchModelPrimitives = 500;
constexpr int kBenchModelTrianglesPerPrimitive = 2000;

// Binary glTF: 20 nodes in a row, each holding a mesh of 25 spheres (40 segments, 26 rings: 2000
// triangles each) side by side, with 8 metallic-roughness materials in turn.
std::string benchModelGlb();

} // namespace scenegen
