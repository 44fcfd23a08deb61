#pragma once

// The UV sphere of the scene: radius 1, poles on the z axis. The showcase spheres are turned
// 90 degrees about +x, which puts the poles on the world's vertical with the -z pole on top;
// texture row 0 (t = 0) is that pole. u runs so that the tangent frame is right-handed
// (normal x tangent = bitangent), and the seam lies on -y, which faces away from the camera.

#include "MeshData.h"

#include <glm/vec3.hpp>

namespace scenegen {

constexpr int kSphereSegments = 64;
constexpr int kSphereRings = 32;

MeshData buildSphere(int segments, int rings);

// The point of the unit sphere at texture coordinates (u, t), and its frame: tangent along +u,
// bitangent along +t (both unit length away from the poles).
struct SphereFrame {
    glm::vec3 position, tangent, bitangent;
};
SphereFrame sphereFrame(float u, float t);

} // namespace scenegen
