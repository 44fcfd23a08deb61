#pragma once

// Face order and orientation of an OpenGL cube map (+X, -X, +Y, -Y, +Z, -Z). For a direction
// the major axis picks the face and (sc, tc) come from the table below; s = (sc / |ma| + 1) / 2
// and t likewise. Texel row 0 of a face is t = 0 (the first row in the file).
//
//   face  ma   sc   tc
//   +X    +x   -z   -y
//   -X    -x   +z   -y
//   +Y    +y   +x   +z
//   -Y    -y   +x   -z
//   +Z    +z   +x   -y
//   -Z    -z   -x   -y

#include <glm/vec3.hpp>

namespace envmap {

constexpr int kCubeFaces = 6;

// Unnormalised direction through face coordinates sc, tc in [-1, 1].
glm::vec3 cubeFaceDirection(int face, float sc, float tc);

struct CubeFaceCoord {
    int face;
    float s; // [0, 1], along the texel columns
    float t; // [0, 1], along the texel rows
};
CubeFaceCoord cubeFaceCoord(glm::vec3 direction);

// Solid angle of the texel (x, y) on a face of size x size texels.
float cubeTexelSolidAngle(int size, int x, int y);
// Solid angle of the rectangle [sc0, sc1] x [tc0, tc1] of face coordinates in [-1, 1].
double cubeRectSolidAngle(double sc0, double tc0, double sc1, double tc1);

} // namespace envmap
