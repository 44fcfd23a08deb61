/*
 * Converts between directions and cube face coordinates and measures solid angles on a face.
 * cubeFaceDirection and cubeFaceCoord undo each other up to the vector's length, so a change to
 * one table needs the same change in the other.
 */
#include "envmap/CubeMapLayout.h"

#include <cmath>

namespace envmap {

glm::vec3 cubeFaceDirection(int face, float sc, float tc)
{
    switch (face) {
    case 0: return {1.0f, -tc, -sc};
    case 1: return {-1.0f, -tc, sc};
    case 2: return {sc, 1.0f, tc};
    case 3: return {sc, -1.0f, -tc};
    case 4: return {sc, -tc, 1.0f};
    default: return {-sc, -tc, -1.0f};
    }
}

// The direction need not be normalised but must not be zero, since ma divides.
CubeFaceCoord cubeFaceCoord(glm::vec3 d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int face;
    float ma, sc, tc;
    // Ties go to x, then y: (1, 1, 1) lands on face 0 with s = t = 0.
    if (ax >= ay && ax >= az) {
        face = d.x >= 0.0f ? 0 : 1;
        ma = ax;
        sc = d.x >= 0.0f ? -d.z : d.z;
        tc = -d.y;
    } else if (ay >= az) {
        face = d.y >= 0.0f ? 2 : 3;
        ma = ay;
        sc = d.x;
        tc = d.y >= 0.0f ? d.z : -d.z;
    } else {
        face = d.z >= 0.0f ? 4 : 5;
        ma = az;
        sc = d.z >= 0.0f ? d.x : -d.x;
        tc = -d.y;
    }
    return {face, 0.5f * (sc / ma + 1.0f), 0.5f * (tc / ma + 1.0f)};
}

namespace {
// Solid angle subtended by the face rectangle from (0, 0) to (x, y) on the plane at distance 1.
double areaElement(double x, double y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1.0)); }
} // namespace

float cubeTexelSolidAngle(int size, int x, int y)
{
    const double inv = 2.0 / size;
    const double x0 = x * inv - 1.0, x1 = (x + 1) * inv - 1.0;
    const double y0 = y * inv - 1.0, y1 = (y + 1) * inv - 1.0;
    return float(cubeRectSolidAngle(x0, y0, x1, y1));
}

double cubeRectSolidAngle(double x0, double y0, double x1, double y1)
{
    // areaElement is signed, so the four corners combine by inclusion and exclusion. The whole
    // face, -1 to 1 both ways, gives four times pi/6, a sixth of the sphere.
    return areaElement(x0, y0) - areaElement(x0, y1) - areaElement(x1, y0) + areaElement(x1, y1);
}

} // namespace envmap
